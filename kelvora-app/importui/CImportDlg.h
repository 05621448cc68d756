#pragma once
// "Import Signal Data": the user collects foreign files, each with the
// filter found for it, chooses where the data goes (merged into the current
// document, a new trace beside each source, or new traces in one folder) and
// runs the imports one file after the other. The work runs in slices of at
// most 100 ms on the modal loop's idle turn, so the dialog stays responsive
// and Abort is handled between slices.

#include "kelvora-app/importui/CImportFileListBox.h"
#include "kelvora-app/importui/IImportFileListBoxParent.h"
#include "exchange/IImportDlgSettings.h"
#include "core/TimeSlice.h"
#include "dm/TraceStatus.h"
#include "ui/CDropDownButton.h"
#include "ui/CResizableDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CImportDllInfo;
class CImportManager;
class CKelvoraDoc;
namespace DM {
struct TraceAttachment;
}

class CImportDlg : public CResizableDialog, public IImportDlgSettings, public IImportFileListBoxParent {
public:
    static constexpr UINT IDD = 274;
    static constexpr UINT IdFiles = 1189;
    static constexpr UINT IdOpenAfterImport = 1162;
    static constexpr UINT IdAdd = 1160;
    static constexpr UINT IdAddDropDown = 1161;
    static constexpr UINT IdRemove = 1187;
    static constexpr UINT IdModeMerge = 1185;
    static constexpr UINT IdModeSourceFolder = 1190;
    static constexpr UINT IdModeFolder = 1186;
    static constexpr UINT IdFolder = 1191;
    static constexpr UINT IdBrowse = 1158;
    static constexpr UINT IdProgressLabel = 1073;
    static constexpr UINT IdProgress = 1072;
    static constexpr UINT IdImport = 1169;
    static constexpr UINT IdAbort = 1159;
    static constexpr unsigned SliceMilliseconds = 100;
    static constexpr std::uint64_t TargetCacheLimit = 0x6400000;

    using Clock = MillisecondClock;

    // document may be null; the manager lists the filters offered.
    CImportDlg(CKelvoraDoc* document, plat::Wnd* parent, CImportManager& manager, Clock tick = {});
    ~CImportDlg() override;

    int GetTargetMode() const override { return m_mode; }
    void OnFileListChanged() override { UpdateControls(); }
    int ShowFileSettings() override;

    void UpdateControls();
    // The descriptor for the file: by the format name in the hint (the file
    // dialog's chosen type), then by extension, then by asking each filter.
    CImportDllInfo* FindImportDllInfo(const std::wstring& path, const std::wstring& hint) const;
    // The file-dialog filter: all supported patterns, then one entry per format name.
    std::wstring BuildFileTypeFilter() const;
    // folder + source name + ".kvtrace", numbered " (2)", " (3)", ... while taken.
    static std::wstring BuildTargetPath(const std::wstring& source, const std::wstring& folder);

    void OnAdd();
    // The files chosen in the file dialog with its chosen type as hint.
    void AddChosenFiles(const std::vector<std::wstring>& paths, const std::wstring& hint);
    void OnAddDropDown();
    void OnRemove();
    void OnImport();
    void OnAbort();
    void OnBrowseFolder();
    bool OnKickIdle() override;

    bool IsImportRunning() const { return m_running; }
    int GetFailedCount() const { return m_failed; }
    CImportFileListBox& GetFileList() { return m_files; }
    CKelvoraDoc* GetDocument() const { return m_document; }
    const std::wstring& GetTargetFolder() const { return m_folder; }
    // As the user sets the radio buttons and the folder edit.
    void SetTargetMode(int mode);
    void SetTargetFolder(const std::wstring& folder);
    int GetProgressPercent() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;

private:
    struct Attachment {
        DM::TraceAttachment* attachment;
        CImportDllInfo* info;
    };
    void ReadControls();
    void WriteControls();
    int DetectAttachmentFormats();
    int FindFile(const std::wstring& path) const;
    void AddFile(const std::wstring& path, CImportDllInfo* info, DM::TraceAttachment* attachment);
    void DeselectAll();
    bool StartCurrentFile();
    bool StepCurrentFile();
    void DiscardTarget();
    // The end of a run: every file imported, or how many failed and how many
    // were imported with warnings.
    void ShowRunSummary();
    void SetRunning(bool running, int percent);
    void EnableChildren(bool enable);
    bool MakeTargetDocument(const std::wstring& path);
    void CloseNewDocument(bool deleteFile);
    void NotifyDocumentsChanged();
    bool IsChecked(UINT id) const;
    void SetChecked(UINT id, bool checked);

    CImportManager& m_manager;
    CKelvoraDoc* m_document;
    int m_mode = 0;
    std::wstring m_folder;
    bool m_running = false;
    // Files of the run that failed, and those imported with warnings.
    int m_failed = 0;
    int m_warned = 0;
    int m_next = 0;
    std::int64_t m_totalWeight = 0;
    std::int64_t m_weightDone = 0;
    SImportFileEntry* m_current = nullptr;
    // Whether the current row was pending when the run started.
    bool m_currentCounts = false;
    // The trace made for the current row in modes 1 and 2.
    std::unique_ptr<CKelvoraDoc> m_newDocument;
    // The current row's target trace before its run: a failure it already
    // held is not this import's.
    DM::TraceStatus m_targetStatusBefore;
    std::uint32_t m_startTick = 0;
    Clock m_tick;
    std::vector<Attachment> m_attachments;
    CImportFileListBox m_files;
    CDropDownButton m_addDropDown;
};
