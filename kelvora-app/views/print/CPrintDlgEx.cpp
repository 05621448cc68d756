/*
 * Runs the shared print dialog: it builds its own control layout, shows the application printer's
 * name, output file and orientation, and keeps the range choice in the process-wide print range.
 * Any change of printer, orientation, option or range goes through RefreshPreview. That reads the
 * controls back into the printer, repaints the thumbnails, disables Print and Preview, and starts
 * a 1-ms timer. Each tick runs CountPages with the checked option mask put in place for the
 * moment, until the counter reports that it is done. Derived dialogs supply the option mask and
 * the list, and draw page contents, usually through DrawPageFrame.
 */
#include "kelvora-app/views/print/CPrintDlgEx.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/views/PrintPageCount.h"
#include "kelvora-app/views/PrintSettings.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MessageBox.h"
#include "platform/Printer.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"
#include "ui/CCheckBox.h"
#include "ui/CCheckListBox.h"
#include "ui/CComboBox.h"
#include "ui/DialogItems.h"
#include "ui/CLineEdit.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExColors.h"

#include <algorithm>
#include <cstdio>

namespace {

// Id for labels, group boxes and lines that are never looked up.
constexpr UINT kNone = static_cast<UINT>(-1);

// An empty or all-blank string gives an empty result, which FillOptionList takes as the end of the
// list.
std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    const auto last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::array<RECT, 4> LayOutPrintThumbnails(const RECT& area, bool portrait)
{
    // c is the gap between thumbnails; landscape pages keep 5c of height free because their width
    // is 1.4 times their height.
    const int H = area.bottom - area.top;
    const int c = H / 20;
    int height = 0;
    int width = 0;
    if (portrait) {
        height = (H - c) / 2;
        width = static_cast<int>(0.8 * height);
    } else {
        height = (H - 5 * c) / 2;
        width = static_cast<int>(1.4 * height);
    }
    // The 2 x 2 block hangs from a corner just left of and above the centre. Example, portrait,
    // area {0, 0, 200, 100}: c = 5, height = 47, width = 37, right = 98, bottom = 48, so top-left
    // is {61, 1, 98, 48}, top-right {103, 1, 140, 48}, bottom-right {103, 53, 140, 100} and
    // bottom-left {61, 53, 98, 100}.
    const int right = (area.left + area.right) / 2 - H / 40;
    const int bottom = (area.top + area.bottom) / 2 - H / 40;
    const RECT topLeft{right - width, bottom - height, right, bottom};
    const RECT topRight{topLeft.right + c, topLeft.top, topLeft.right + c + width, topLeft.bottom};
    const RECT bottomRight{topRight.left, topLeft.bottom + c, topRight.right, topLeft.bottom + c + height};
    const RECT bottomLeft{topLeft.left, bottomRight.top, topLeft.right, bottomRight.bottom};
    return {topLeft, topRight, bottomRight, bottomLeft};
}

CPrintDlgEx::CPrintDlgEx(CKelvoraDoc* document, PrintPageCounter counter)
    : CGuiFontDialog(IDD, nullptr), m_counter(std::move(counter)),
      m_printer(plat::Printer::GetApplicationPrinter()), m_range(::GetPrintRange())
{
    // The cursor span is offered only when the document has both flags "R" and "B"; without a
    // document it stays off.
    m_pd.flags = plat::PD_USEDEVMODECOPIESANDCOLLATE | plat::PD_NOPAGENUMS | plat::PD_NOSELECTION;
    if (document != nullptr) {
        const CFlagList& flags = document->GetFlagList();
        if (flags.FindFlag(L"R") != nullptr && flags.FindFlag(L"B") != nullptr)
            m_pd.flags &= ~plat::PD_NOSELECTION;
    }
    // The range is kept for the whole program; a span this document cannot
    // offer falls back to the whole document.
    if (m_range == PrintCursorSpan && (m_pd.flags & plat::PD_NOSELECTION) != 0)
        m_range = PrintWholeDocument;
    // A stored value outside the three known ranges is also reset.
    if (m_range < PrintWholeDocument || m_range > PrintVisibleWindow)
        m_range = PrintWholeDocument;
}

CPrintDlgEx::~CPrintDlgEx() = default;

bool CPrintDlgEx::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    // Sizes are in dialog units. The Pages box gets a 1 x 1 placeholder here and is moved into
    // place in OnInitDialogWindow. The template id argument is not used.
    layout.Load(L"Print", SIZE{330, 236},
                {
                    {kNone, Kind::Static, L"&Printer:", 7, 9, 52, 8, false},
                    {IdPrinterList, Kind::DropDownList, L"", 62, 7, 180, 80, false},
                    {IdProperties, Kind::Button, L"P&roperties...", 248, 6, 75, 14, false},
                    {kNone, Kind::Static, L"&File:", 7, 27, 52, 8, false},
                    {IdOutputFile, Kind::Edit, L"", 62, 25, 261, 13, false},
                    {kNone, Kind::Static, L"Orientation:", 7, 45, 52, 8, false},
                    {IdPortrait, Kind::RadioButton, L"Por&trait", 62, 44, 55, 10, false},
                    {IdLandscape, Kind::RadioButton, L"&Landscape", 122, 44, 60, 10, false},
                    {kNone, Kind::Static, L"&Options:", 7, 60, 100, 8, false},
                    {IdOptions, Kind::CheckListBox, L"", 7, 70, 160, 98, false},
                    {IdThumbnails, Kind::Static, L"", 172, 60, 151, 62, false},
                    {IdPagesBox, Kind::GroupBox, L"Pages", 0, 0, 1, 1, false},
                    {IdPageCount, Kind::Static, L"", 176, 135, 143, 9, false},
                    {kNone, Kind::GroupBox, L"Print range", 7, 174, 316, 28, false},
                    {IdWholeDocument, Kind::RadioButton, L"&Whole document", 14, 186, 90, 10, false},
                    {IdCursorSpan, Kind::RadioButton, L"From \"R\" to \"&B\"", 110, 186, 90, 10, false},
                    {IdVisibleWindow, Kind::RadioButton, L"&Visible window", 210, 186, 90, 10, false},
                    {kNone, Kind::EtchedLine, L"", 0, 208, 330, 1, false},
                    {IdPreview, Kind::Button, L"Pre&view", 141, 215, 56, 14, false},
                    {IdPrint, Kind::DefaultButton, L"Print", 204, 215, 56, 14, false},
                    {plat::IDCANCEL, Kind::Button, L"Cancel", 267, 215, 56, 14, false},
                });
    return true;
}

int CPrintDlgEx::DoModal(plat::Wnd* parent)
{
    SetParentWindow(parent);
    // Reset on each run, so a Preview from an earlier run of this object does not carry over.
    m_previewRequested = false;
    if (!HasPrinter()) {
        plat::MessageBox(parent, plat::LoadString(280), {}, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return plat::IDCANCEL;
    }
    const int result = CGuiFontDialog::DoModal();
    // Preview ends the dialog with IDCANCEL, and the flag makes sure it is reported as IDCANCEL
    // whatever the result.
    if (m_previewRequested || result != plat::IDOK)
        return plat::IDCANCEL;
    return plat::IDOK;
}

CCheckListBox* CPrintDlgEx::GetOptionList() const
{
    return dynamic_cast<CCheckListBox*>(GetDlgItem(IdOptions));
}

int CPrintDlgEx::GetCheckedMask() const
{
    const CCheckListBox* list = GetOptionList();
    int mask = 0;
    // Bit i is item i's check. Items past the 32nd do not fit in the int and are ignored; a
    // missing list gives 0.
    for (int i = 0; list != nullptr && i < std::min(list->GetCount(), 32); ++i)
        if (list->GetCheck(i))
            mask |= 1 << i;
    return mask;
}

void CPrintDlgEx::FillOptionList(const std::wstring& items, int mask)
{
    CCheckListBox* list = GetOptionList();
    if (list == nullptr)
        return;
    list->ResetContent();
    std::size_t start = 0;
    // Example: items "Grid, Legend" with mask 2 add " Grid" unchecked and " Legend" checked. An
    // empty item, as in ",," or a trailing comma, stops the filling.
    for (int i = 0; start <= items.size(); ++i) {
        const std::size_t comma = items.find(L',', start);
        const std::wstring item = Trimmed(items.substr(start, comma == std::wstring::npos ? std::wstring::npos
                                                                                            : comma - start));
        if (item.empty())
            break;
        const int index = list->AddString(L" " + item);
        list->SetCheck(index, i < 32 && (static_cast<unsigned>(mask) >> i & 1u) != 0);
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
}

bool CPrintDlgEx::OnInitDialogWindow()
{
    if (plat::Wnd* pages = GetDlgItem(IdPagesBox))
        pages->MoveWindow(DialogUnitsToPixels(RECT{172, 124, 323, 148}));
    // The thumbnails are drawn by the dialog itself.
    if (plat::Wnd* area = GetDlgItem(IdThumbnails))
        area->ShowWindow(SW_HIDE);
    // Index 0 is always the PDF entry, and ShowPrinter and TakePrinterChoice depend on that;
    // system printers follow in the order they are reported.
    if (auto* printers = dynamic_cast<CComboBox*>(GetDlgItem(IdPrinterList))) {
        printers->AddString(L"PDF file");
        for (const std::wstring& name : plat::Printer::GetSystemPrinterNames())
            printers->AddString(name);
    }
    if (plat::Wnd* span = GetDlgItem(IdCursorSpan))
        span->EnableWindow((m_pd.flags & plat::PD_NOSELECTION) == 0);
    CheckDlgButton(*this, IdWholeDocument, m_range == PrintWholeDocument);
    CheckDlgButton(*this, IdCursorSpan, m_range == PrintCursorSpan);
    CheckDlgButton(*this, IdVisibleWindow, m_range == PrintVisibleWindow);
    // Order matters: RefreshPreview reads the controls back into the printer, so the list and
    // buttons have to show the printer before it runs, or an unselected list would set an empty
    // printer name.
    ShowPrinter();
    InitOptions();
    RefreshPreview();
    return true;
}

void CPrintDlgEx::ShowPrinter()
{
    if (auto* printers = dynamic_cast<CComboBox*>(GetDlgItem(IdPrinterList))) {
        int selection = 0;
        // The search starts at 1, so the PDF entry is never compared by name. Index 0 stays
        // selected when no system printer matches, and with duplicate names the last match wins.
        for (int i = 1; i < printers->GetCount(); ++i)
            if (printers->GetLBText(i) == m_printer.GetPrinterName())
                selection = i;
        printers->SetCurSel(selection);
    }
    CheckDlgButton(*this, IdPortrait, m_printer.IsPortrait());
    CheckDlgButton(*this, IdLandscape, !m_printer.IsPortrait());
    // Last: setting the text reports a change, which reads the other fields.
    if (auto* file = dynamic_cast<CLineEdit*>(GetDlgItem(IdOutputFile))) {
        file->SetText(m_printer.GetOutputFile().wstring());
        file->EnableWindow(m_printer.IsPdfOutput());
    }
}

void CPrintDlgEx::TakePrinterChoice()
{
    if (auto* printers = dynamic_cast<CComboBox*>(GetDlgItem(IdPrinterList))) {
        const int selection = printers->GetCurSel();
        // Both the PDF entry (0) and no selection (-1) give an empty printer name.
        m_printer.SetPrinterName(selection > 0 ? printers->GetLBText(selection) : std::wstring());
    }
    if (auto* file = dynamic_cast<CLineEdit*>(GetDlgItem(IdOutputFile))) {
        m_printer.SetOutputFile(file->GetEditText());
        file->EnableWindow(m_printer.IsPdfOutput());
    }
    // Only the Landscape button is read; portrait is anything else.
    m_printer.SetPortrait(!IsDlgButtonChecked(*this, IdLandscape));
}

void CPrintDlgEx::TakeRange()
{
    // The span is taken only while it is offered; otherwise the choice falls to the visible window
    // or the whole document.
    if (IsDlgButtonChecked(*this, IdCursorSpan) && (m_pd.flags & plat::PD_NOSELECTION) == 0)
        m_range = PrintCursorSpan;
    else if (IsDlgButtonChecked(*this, IdVisibleWindow))
        m_range = PrintVisibleWindow;
    else
        m_range = PrintWholeDocument;
}

void CPrintDlgEx::RefreshPreview()
{
    // The thumbnails follow the orientation just chosen.
    TakePrinterChoice();
    TakeRange();
    // Stored process-wide at once, so a later Cancel keeps this range.
    SetPrintRange(m_range);
    const RECT area = GetThumbnailArea();
    InvalidateRect(&area, true);
    UpdateOptionDependencies();
    // Paints the thumbnails now, before the count's ticks begin.
    UpdateWindow();
    // Nothing can be printed until the new count is in.
    for (UINT id : {IdPreview, IdPrint})
        if (plat::Wnd* button = GetDlgItem(id))
            button->EnableWindow(false);
    // False tells the counter to start a new count on the next tick.
    m_counting = false;
    SetTimer(CountTimer, 1);
}

void CPrintDlgEx::CountPages()
{
    // The counter has to see the options checked now, not the stored ones, so the stored mask is
    // swapped out for the tick and then put back.
    const int saved = GetOptions();
    SetOptions(GetCheckedMask());
    int count = 0;
    {
        // A fresh context each tick, released at its end.
        std::unique_ptr<plat::DC> dc = m_printer.CreateInformationContext();
        count = m_counter ? m_counter(*dc, m_printer.IsPortrait(), &m_counting) : 0;
        // Without a counter the count is 0 and ends at once.
        if (!m_counter)
            m_counting = false;
    }
    SetLastPrintPageCount(count);
    SetOptions(saved);

    bool enable = false;
    std::wstring text;
    if (!m_counting) {
        KillTimer(CountTimer);
        enable = true;
    }
    // The limit stops the timer even while the counter would go on. A nonzero count keeps the
    // buttons disabled until counting ends, and a zero count keeps them disabled even when it has
    // ended.
    if (count >= PageCountLimit) {
        text = plat::LoadString(275);
        KillTimer(CountTimer);
        enable = true;
    } else if (count != 0) {
        wchar_t buffer[128];
        std::swprintf(buffer, 128, plat::LoadString(274).c_str(), count);
        text = buffer;
    } else {
        text = plat::LoadString(276);
        enable = false;
    }
    // Shown at once: while a count goes on, ticks follow one another and a
    // deferred repaint would wait for the end.
    if (plat::Wnd* label = GetDlgItem(IdPageCount)) {
        label->SetWindowText(text);
        label->UpdateWindow();
    }
    for (UINT id : {IdPreview, IdPrint})
        if (plat::Wnd* button = GetDlgItem(id))
            button->EnableWindow(enable);
}

void CPrintDlgEx::OnTimer(UINT id)
{
    if (id == CountTimer)
        CountPages();
    else
        CGuiFontDialog::OnTimer(id);
}

void CPrintDlgEx::OnDialogDestroyed()
{
    // No tick may run once the dialog's controls are gone.
    KillTimer(CountTimer);
}

void CPrintDlgEx::OnOK()
{
    TakePrinterChoice();
    // The checked mask is stored only here and in OnPreview, so Cancel leaves the stored options
    // as they were.
    SetOptions(GetCheckedMask());
    EndDialog(plat::IDOK);
}

void CPrintDlgEx::OnPreview()
{
    TakePrinterChoice();
    SetOptions(GetCheckedMask());
    EndDialog(plat::IDCANCEL);
    m_previewRequested = true;
    if (IViewHost* host = GetViewHost())
        if (plat::Wnd* main = host->GetMainWindow())
            main->PostMessage(WM_COMMAND, CmdPrintPreview, 0);
}

void CPrintDlgEx::OnDialogCommand(UINT id, UINT code)
{
    switch (id) {
    case IdPrint: OnOK(); return;
    case IdPreview: OnPreview(); return;
    case IdProperties:
        TakePrinterChoice();
        // Page setup may change the printer and its orientation, so the controls are shown again
        // before the count restarts.
        if (m_printer.ShowPageSetup(this)) {
            ShowPrinter();
            RefreshPreview();
        }
        return;
    case IdOptions:
        if (code == CCheckListBox::CLBN_CHKCHANGE)
            RefreshPreview();
        return;
    case IdPrinterList:
        if (code == CComboBox::CBN_SELCHANGE)
            RefreshPreview();
        return;
    case IdOutputFile:
        // File edits update only the printer and do not restart the count.
        if (code == CLineEdit::EN_CHANGE)
            TakePrinterChoice();
        return;
    case IdPortrait:
    case IdLandscape:
    case IdWholeDocument:
    case IdCursorSpan:
    case IdVisibleWindow:
        if (code == CCheckBox::BN_CLICKED)
            RefreshPreview();
        return;
    default: CGuiFontDialog::OnDialogCommand(id, code);
    }
}

RECT CPrintDlgEx::GetThumbnailArea() const
{
    // The same rectangle as the hidden IdThumbnails control: 172 + 151 = 323 and 60 + 62 = 122.
    return DialogUnitsToPixels(RECT{172, 60, 323, 122});
}

void CPrintDlgEx::OnPaint(plat::DC& dc)
{
    CGuiFontDialog::OnPaint(dc);
    const std::array<RECT, 4> pages = LayOutPrintThumbnails(GetThumbnailArea(), m_printer.IsPortrait());
    // The flags follow the layout's order: top-left is first column and first row, bottom-left is
    // first column only.
    DrawPage(dc, pages[0], true, true);
    DrawPage(dc, pages[1], false, true);
    DrawPage(dc, pages[2], false, false);
    DrawPage(dc, pages[3], true, false);
}

void CPrintDlgEx::MakeDependent(int dependent, int on)
{
    CCheckListBox* list = GetOptionList();
    if (list == nullptr)
        return;
    // Example: once item on is unchecked, item dependent is greyed and loses its check; checking
    // on again enables it, but the check stays off.
    const bool enabled = list->GetCheck(on);
    list->Enable(dependent, enabled);
    if (!enabled)
        list->SetCheck(dependent, false);
}

void CPrintDlgEx::DrawPage(plat::DC& dc, const RECT& rect, bool, bool)
{
    RECT edge = rect;
    // A sunken top-left edge and a raised bottom-right edge; the white fill leaves 1 pixel at the
    // left and top and 2 at the right and bottom.
    dc.DrawEdge(&edge, EDGE_SUNKEN, BF_LEFT | BF_TOP);
    edge = rect;
    dc.DrawEdge(&edge, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
    dc.FillSolidRect(RECT{rect.left + 1, rect.top + 1, rect.right - 2, rect.bottom - 2}, RGB(255, 255, 255));
}

CPrintDlgEx::PageContent CPrintDlgEx::DrawPageFrame(plat::DC& dc, const RECT& rect, bool firstColumn, int number,
                                                    bool filingMargin)
{
    CPrintDlgEx::DrawPage(dc, rect, firstColumn, false);
    wchar_t text[32];
    std::swprintf(text, 32, L" %i ", number);
    const int saved = dc.SaveDC();
    dc.SelectObject(*GetDefaultFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(ContrastColor(plat::GetSysColor(COLOR_BTNSHADOW)));
    const SIZE size = dc.GetTextExtent(text);
    const int y = (rect.top + rect.bottom - size.cy) / 2;
    // The number sits outside the page, to the left of first-column pages and to the right of the
    // others, centred vertically. Its colour contrasts with the button-shadow colour, and the
    // saved DC state is put back afterwards.
    dc.TextOut(firstColumn ? rect.left - 3 - size.cx : rect.right + 3, y, text);
    dc.RestoreDC(saved);

    PageContent content;
    content.Rect = RECT{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 4};
    RECT& r = content.Rect;
    // u is a twentieth of the content's width plus height. Example: 40 x 56 gives u = 4.
    const int u = (r.right - r.left + r.bottom - r.top) / 20;
    content.Unit = u;
    if (filingMargin && u > 0) {
        dc.SelectObject(plat::Pen(PS_SOLID, 1, RGB(0, 0, 0)));
        dc.SelectObject(plat::Brush(RGB(0, 0, 0)));
        // Holes go along the long edge: on a tall page two dots of size u sit at the left, u to 2u
        // above and below the middle, and the left edge then moves in by u + 2, which is 6 when u
        // = 4.
        if (r.bottom - r.top > r.right - r.left) {
            const int middle = (r.top + r.bottom) / 2;
            dc.Ellipse(r.left, middle - 2 * u, r.left + u, middle - u);
            dc.Ellipse(r.left, middle + u, r.left + u, middle + 2 * u);
            r.left += u + 2;
        } else {
            const int middle = (r.left + r.right) / 2;
            dc.Ellipse(middle - 2 * u, r.top, middle - u, r.top + u);
            dc.Ellipse(middle + u, r.top, middle + 2 * u, r.top + u);
            r.top += u + 2;
        }
    }
    return content;
}
