/*
 * Binds one CDevice operation into a command at compile time; Execute calls it through the device
 * pointer, so the device's own override runs on whichever thread executes the command.
 */
#pragma once
// The device commands: each runs one device operation on the device's own
// thread. The device outlives its commands.

#include "core/CKelvoraCommand.h"
#include "kelvora-app/document/CDevice.h"

template <void (CDevice::*Operation)()>
class CDeviceCommand : public CKelvoraCommand {
public:
    explicit CDeviceCommand(CDevice* device) : m_device(device) {}
    // There is no null check, so the device pointer must be valid when the command runs.
    void Execute() override { (m_device->*Operation)(); }
    CDevice* GetDevice() const { return m_device; }

private:
    CDevice* m_device;
};

using CCmdConfigureDevice = CDeviceCommand<&CDevice::Configure>;
using CCmdConnectDevice = CDeviceCommand<&CDevice::Connect>;
using CCmdPrepareDevice = CDeviceCommand<&CDevice::Prepare>;
using CCmdStartRecording = CDeviceCommand<&CDevice::StartRecording>;
using CCmdPauseRecording = CDeviceCommand<&CDevice::PauseRecording>;
using CCmdContinueRecording = CDeviceCommand<&CDevice::ContinueRecording>;
using CCmdStopRecording = CDeviceCommand<&CDevice::StopRecording>;
using CCmdUndoDevice = CDeviceCommand<&CDevice::Undo>;
