#pragma once
// "Convert": turns a trace of an older format into a current trace through
// a legacy converter filter before the document that asked for it opens the
// result. The converter either writes the whole file at once or runs in
// slices of at most 100 ms on the modal loop's idle turn. Either way the new
// trace is written beside the target and replaces it only when complete, so
// that a conversion that fails, is aborted or is cut short by the program's
// end leaves a file at the target as it was, and a target that a trace holds
// open is not replaced, nor a file that came at a target that had none. The
// source is deleted only on request, only after a clean conversion, and only
// once the new trace has replaced the target on disk: a whole-file converter
// is always told to keep it.

#include "core/StagedFile.h"
#include "core/TimeSlice.h"
#include "ui/CGuiFontDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CImportDllInfo;
class CImportFilter;
class CKelvoraDoc;

class CFastImportDlg : public CGuiFontDialog {
public:
    static constexpr UINT IDD = 265;
    static constexpr UINT IdModeDelete = 1165;
    static constexpr UINT IdModeNewLocation = 1166;
    static constexpr UINT IdTarget = 1167;
    static constexpr UINT IdBrowse = 1158;
    static constexpr UINT IdProgressLabel = 1073;
    static constexpr UINT IdProgress = 1072;
    static constexpr UINT IdConvert = 1169;
    static constexpr UINT IdAbort = 1159;
    static constexpr unsigned SliceMilliseconds = 100;
    static constexpr std::uint64_t TargetCacheLimit = 0x6400000;

    using Clock = MillisecondClock;

    CFastImportDlg(std::wstring source, CKelvoraDoc& document, CImportDllInfo& info, plat::Wnd* parent,
                   Clock tick = {});
    ~CFastImportDlg() override;

    bool IsConverted() const { return m_converted; }
    bool IsConvertedDirectly() const { return m_convertedDirectly; }
    const std::wstring& GetTargetPath() const { return m_target; }
    int GetMode() const { return m_mode; }
    bool IsConversionRunning() const { return m_running; }

    // As the user sets the radio buttons and types the target.
    void SetMode(int mode);
    void SetTargetPath(const std::wstring& path);
    void OnModeChanged();
    void OnBrowse();
    void OnConvert();
    void OnAbort();
    bool OnKickIdle() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;
    void OnDialogDestroyed() override;

private:
    void ReadControls();
    void WriteControls();
    void SetRunning(bool running, int percent);
    bool ConvertDirectly();
    void MoveTargetInPlace();
    void DeleteSource();
    void DiscardTarget();
    void ReleaseStorage();
    bool IsChecked(UINT id) const;

    std::wstring m_target;
    std::wstring m_source;
    std::wstring m_defaultTarget;
    int m_mode = 1;
    bool m_running = false;
    bool m_converted = false;
    bool m_convertedDirectly = false;
    CKelvoraDoc& m_document;
    CImportDllInfo& m_info;
    std::unique_ptr<CImportFilter> m_filter;
    // What becomes of a file at the target: replaced only where the user agreed.
    ExistingTarget m_existing = ExistingTarget::Keep;
    // The step-wise run's new trace until it replaces the target.
    std::unique_ptr<StagedFile> m_staged;
    Clock m_tick;
};
