#pragma once
// The print dialog of the document windows: the printer (or a PDF file) and
// its orientation, a check list of print options, 2 x 2 thumbnails of how
// pages will look with them, the number of pages the print makes (counted
// on a 1-ms timer while the dialog is open), the range (whole document, the
// span between the cursors "R" and "B", the visible window) and a Preview
// button that starts the print preview instead of printing. The options are
// one process-wide mask per window kind; the derived dialogs name the list
// and the mask and draw the page contents of the thumbnails.

#include "core/WinTypes.h"
#include "platform/PrintDialog.h"
#include "ui/CGuiFontDialog.h"

#include <array>
#include <functional>
#include <string>

class CKelvoraDoc;
class CCheckListBox;

namespace plat {
class DC;
class Printer;
} // namespace plat

// Counts the pages of the window being printed: printer context, portrait,
// in/out "the count goes on" (false starts a new count).
using PrintPageCounter = std::function<int(plat::DC&, bool, bool*)>;

// Where the four thumbnails go in the preview area: top-left, top-right,
// bottom-right, bottom-left.
std::array<RECT, 4> LayOutPrintThumbnails(const RECT& area, bool portrait);

class CPrintDlgEx : public plat::PrintDialog, public CGuiFontDialog {
public:
    static constexpr UINT IDD = 1538;
    static constexpr UINT IdPrint = 1;
    static constexpr UINT IdProperties = 1025;
    static constexpr UINT IdPreview = 1026;
    static constexpr UINT IdThumbnails = 1028;
    static constexpr UINT IdOptions = 1029;
    static constexpr UINT IdVisibleWindow = 1030;
    static constexpr UINT IdPageCount = 1031;
    static constexpr UINT IdWholeDocument = 1056;
    static constexpr UINT IdCursorSpan = 1057;
    static constexpr UINT IdPagesBox = 1086;
    static constexpr UINT IdPortrait = 1088;
    static constexpr UINT IdLandscape = 1089;
    static constexpr UINT IdPrinterList = 1139;
    static constexpr UINT IdOutputFile = 1152;
    static constexpr UINT CountTimer = 1;
    // The command the Preview button sends to the main window.
    static constexpr UINT CmdPrintPreview = 57609;
    // A count of this many pages or more stops counting.
    static constexpr int PageCountLimit = 10001;

    // document: the one being printed (its cursors decide whether the span
    // is offered); counter: how its window counts pages.
    CPrintDlgEx(CKelvoraDoc* document, PrintPageCounter counter);
    ~CPrintDlgEx() override;

    // IDOK for Print; IDCANCEL after Cancel, after Preview, or without any printer.
    int DoModal(plat::Wnd* parent) override;
    bool IsPreviewRequested() const { return m_previewRequested; }
    int GetPrintRange() const { return m_range; }

    // The option mask of this kind of dialog.
    virtual int GetOptions() const = 0;
    virtual void SetOptions(int mask) = 0;
    // The mask the list shows now.
    int GetCheckedMask() const;
    CCheckListBox* GetOptionList() const;

    // Fills the list from comma-separated items, checked by the mask.
    void FillOptionList(const std::wstring& items, int mask);
    // Redraws the thumbnails and starts a new count.
    void RefreshPreview();
    // One tick of the count.
    void CountPages();

protected:
    // Whether any printer exists; PDF files are always possible here, so
    // only a test answers false.
    virtual bool HasPrinter() const { return true; }
    // The blank page; the derived dialogs draw the content on it.
    virtual void DrawPage(plat::DC& dc, const RECT& rect, bool firstColumn, bool firstRow);
    virtual void UpdateOptionDependencies() {}
    // Item dependent is enabled exactly while item on is checked, and
    // unchecked while disabled.
    void MakeDependent(int dependent, int on);
    // The page's content area after the blank page, the page number and the
    // punch holes: (content, u).
    struct PageContent {
        RECT Rect{};
        int Unit = 0;
    };
    PageContent DrawPageFrame(plat::DC& dc, const RECT& rect, bool firstColumn, int number, bool filingMargin);
    // Derived dialogs: caption and list.
    virtual void InitOptions() = 0;

    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;
    void OnPaint(plat::DC& dc) override;
    void OnTimer(UINT id) override;
    void OnDialogDestroyed() override;

private:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    void ShowPrinter();
    void TakePrinterChoice();
    void TakeRange();
    void OnOK();
    void OnPreview();
    RECT GetThumbnailArea() const;

    PrintPageCounter m_counter;
    plat::Printer& m_printer;
    int m_range = 0;
    bool m_previewRequested = false;
    bool m_counting = false;
};
