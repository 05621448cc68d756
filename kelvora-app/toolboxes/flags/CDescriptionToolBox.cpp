/*
 * Shows and edits the description of one flag list entry: a label line painted at the top and a
 * multi-line editor filling the rest of the box. OnCreate measures the default font to find the
 * label line's height, and OnSize reserves that height above the editor. SetEntry loads the
 * entry's text into the editor and converts its line breaks for the editor. Each change the editor
 * reports through OnCommand is written back into the entry with the breaks converted back, and
 * then the Flags list is repainted. ForgetFlag and ForgetFlagsOf clear the entry before its flag
 * or group goes away.
 */
#include "kelvora-app/toolboxes/flags/CDescriptionToolBox.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/CFlagListCtrlEntry.h"
#include "kelvora-app/toolboxes/ActiveView.h"
#include "kelvora-app/toolboxes/IToolBoxHost.h"
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MainFrameWnd.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>

namespace {

constexpr UINT kFlagLabel = 464;
constexpr UINT kGroupLabel = 465;
constexpr UINT kNoEntry = 466;

// Replaces each match from left to right. The search resumes after the inserted text, so a
// replacement that contains the pattern is not matched again. Example: "\n" to "\r\n" on "a\nb"
// finds index 1, gives "a\r\nb", resumes at 3 and finds nothing more.
std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

CDescriptionToolBox::CDescriptionToolBox() = default;

CDescriptionToolBox::~CDescriptionToolBox() { DestroyWindow(); }

int CDescriptionToolBox::OnCreate()
{
    if (CAutoCloseToolBox::OnCreate() == -1)
        return -1;
    SetToolBoxStyle(GetToolBoxStyle() | kToolBoxSizingEdges);
    // A 1×1 bitmap gives a memory DC in which the default font can be measured before the window
    // draws anything. The font's height becomes the label line's height.
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    dc.SelectObject(*GetDefaultFont());
    plat::TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    m_labelHeight = metrics.tmHeight;
    // The editor starts read-only and disabled because no entry is set yet; SetEntry enables it.
    if (!m_editor.Create(this, kEditorId, RECT{0, 0, 100, 100}, plat::WS_CHILD | plat::WS_VISIBLE))
        return -1;
    m_editor.SetFont(*GetDefaultFont());
    m_editor.SetReadOnly(true);
    m_editor.EnableWindow(false);
    return 0;
}

void CDescriptionToolBox::OnSize(UINT type, int cx, int cy)
{
    CAutoCloseToolBox::OnSize(type, cx, cy);
    // A resize can arrive before the editor exists. The editor sits two pixels below the label
    // line, and max keeps its height from going negative: cy 10 with a 16-pixel label gives 0
    // instead of -8.
    if (m_editor.IsCreated())
        m_editor.MoveWindow(0, m_labelHeight + 2, cx, std::max(0, cy - m_labelHeight - 2));
}

bool CDescriptionToolBox::IsEntryGroup() const
{
    return m_entry != nullptr && m_entry->IsGroup();
}

void CDescriptionToolBox::SetEntry(CFlagListCtrlEntry* entry)
{
    // Setting the same entry again leaves the editor's text untouched.
    if (entry == m_entry)
        return;
    m_entry = entry;
    if (entry != nullptr) {
        // Only cursor flags are read-only; groups and other flags can be edited.
        const CFlag* flag = entry->IsGroup() ? nullptr : AsFlag(entry);
        m_editor.SetReadOnly(flag != nullptr && flag->IsCursor());
        m_editor.EnableWindow(true);
        m_editor.SetText(Replace(entry->GetDescription(), L"\n", L"\r\n"));
    } else {
        m_editor.SetReadOnly(true);
        m_editor.EnableWindow(false);
        m_editor.SetText(L"");
        // With no entry left, a caption that holds the focus hands it back to the active view.
        if (IsCaptionActive())
            FocusActiveView(false);
    }
    // Repaints the label line, whose text depends on the entry.
    Invalidate(false);
}

void CDescriptionToolBox::ForgetFlagsOf(const CFlagList& flags)
{
    if (m_entry == nullptr)
        return;
    // Stops at the first flag that is the entry or whose group is the entry. SetEntry returns
    // void, so returning its call ends the method.
    for (const CFlag* flag : flags)
        if (flag == m_entry || flag->GetGroup() == m_entry)
            return SetEntry(nullptr);
}

void CDescriptionToolBox::ForgetFlag(const CFlag* flag)
{
    if (flag != nullptr && m_entry != nullptr && (m_entry == flag || m_entry == flag->GetGroup()))
        SetEntry(nullptr);
}

std::wstring CDescriptionToolBox::GetLabelText() const
{
    const std::wstring label = plat::LoadString(IsEntryGroup() ? kGroupLabel : kFlagLabel);
    // With no entry, IsEntryGroup is false, so the flag label is paired with the no-entry text.
    return label + (m_entry != nullptr ? m_entry->GetName() : plat::LoadString(kNoEntry));
}

bool CDescriptionToolBox::OnEraseBkgnd(plat::DC&)
{
    // OnPaint fills the whole client area, so nothing is erased here.
    return true;
}

void CDescriptionToolBox::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(COLOR_BTNTEXT));
    const std::wstring label = plat::LoadString(IsEntryGroup() ? kGroupLabel : kFlagLabel);
    dc.SelectObject(*GetBoldFont());
    dc.TextOut(0, 0, label);
    // The name starts where the bold label ends and is drawn in the default font.
    const int x = dc.GetTextExtent(label).cx;
    dc.SelectObject(*GetDefaultFont());
    dc.TextOut(x, 0, m_entry != nullptr ? m_entry->GetName() : plat::LoadString(kNoEntry));
}

void CDescriptionToolBox::OnSetFocus(plat::Wnd* oldWnd)
{
    CAutoCloseToolBox::OnSetFocus(oldWnd);
    if (!IsMinimized() && m_editor.IsCreated())
        m_editor.SetFocus();
}

bool CDescriptionToolBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Editor changes are handled here and are not passed on to the base class.
    if (LOWORD(wParam) == kEditorId && HIWORD(wParam) == plat::MultiLineEdit::EN_CHANGE) {
        OnEditorChanged();
        return true;
    }
    // A cancel command that no control sent returns the focus to the active view and still reaches
    // the base class.
    if (LOWORD(wParam) == plat::IDCANCEL && lParam == 0)
        FocusActiveView(true);
    return CAutoCloseToolBox::OnCommand(wParam, lParam);
}

void CDescriptionToolBox::OnEditorChanged()
{
    // Typing keeps the box open.
    EnableAutoClose(false);
    if (m_entry == nullptr)
        return;
    // Stored descriptions use "\n" line breaks, so the editor's "\r\n" pairs are converted back.
    m_entry->SetDescription(Replace(m_editor.GetText(), L"\r\n", L"\n"));
    // Only the Flags window shows descriptions besides this box.
    if (IToolBoxHost* host = GetToolBoxHost())
        if (auto* flags = dynamic_cast<CFlagToolBox*>(host->GetToolBox(CFlagToolBox::kId)))
            flags->GetList().Invalidate(false);
}

LRESULT CDescriptionToolBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CLOSE never reaches the base class, so the tool box window itself is not destroyed.
    if (message == WM_CLOSE) {
        // A floating box closes its floating frame; a docked one stays.
        if (IsFloating())
            if (IToolBoxHost* host = GetToolBoxHost())
                host->GetToolBoxFrame().ShowPane(GetDlgCtrlID(), false);
        return 0;
    }
    return CAutoCloseToolBox::WindowProc(message, wParam, lParam);
}
