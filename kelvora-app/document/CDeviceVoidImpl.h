#pragma once
// The empty data source: records nothing, is never in use and never runs
// its thread. Every source of a trace gets one unless a module serves its type.

#include "kelvora-app/document/CDevice.h"

class CDeviceVoidImpl : public CDevice {
public:
    explicit CDeviceVoidImpl(const DeviceCreateInfo& record) : CDevice(record, nullptr) {}

    bool OnCmdMsg(UINT, plat::CommandState*) override { return false; }
    int OnMenuCommand(unsigned) override { return 0; }
    void GetCommandPrompt(unsigned, std::wstring&) override {}

    bool Initialize() override { return true; }
    void OnDocumentSave() override {}
    void OnDocumentLoaded() override {}
    void OnThreadIdle() override {}
    void Configure() override {}
    void Connect() override {}
    void Disconnect() override {}
    void Prepare() override {}
    void StartRecording() override {}
    void PauseRecording() override {}
    void ContinueRecording() override {}
    void StopRecording() override {}
    void Undo() override {}
    bool CanDisconnect() override { return false; }
    bool IsRecording() override { return false; }
};
