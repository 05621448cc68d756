#include "ui/CInPlaceEditor.h"

#include "ui/IInPlaceEditInputFilter.h"
#include "ui/PropertyEditing.h"

#include <utility>

namespace {

std::wstring& LastText()
{
    static std::wstring text;
    return text;
}

} // namespace

CInPlaceEditor::CInPlaceEditor()
{
    KeepDialogKeys();
}

CInPlaceEditor::CInPlaceEditor(const RECT& rect, plat::Wnd* parent, UINT id, const std::wstring& text, bool border,
                               bool cancelOnFocusLoss, bool modified, DWORD extraStyle)
    : m_autoDelete(true)
{
    KeepDialogKeys();
    Create(rect, parent, id, text, border, cancelOnFocusLoss, modified, extraStyle);
}

CInPlaceEditor::~CInPlaceEditor() = default;

const std::wstring& CInPlaceEditor::GetLastText()
{
    return LastText();
}

bool CInPlaceEditor::Create(const RECT& rect, plat::Wnd* parent, UINT id, const std::wstring& text, bool border,
                            bool cancelOnFocusLoss, bool modified, DWORD extraStyle)
{
    m_text = text;
    m_cancelOnFocusLoss = cancelOnFocusLoss;
    m_modified = modified;
    m_ended = false;
    m_ignoreNextChange = true;
    if (border)
        SetBorderStyle();
    if (!plat::Wnd::Create(parent, id, rect, plat::WS_CHILD | plat::WS_VISIBLE | extraStyle))
        return false;
    // Asked for once shown: a window that is not active yet keeps only the
    // focus of a visible child for when it becomes active.
    SetFocus();
    return true;
}

bool CInPlaceEditor::CreateAtPoint(POINT point, plat::Wnd* parent, UINT id, const std::wstring& text, bool border,
                                   bool cancelOnFocusLoss, bool modified, DWORD extraStyle)
{
    const SIZE size = MeasureText(text);
    const RECT rect{point.x, point.y, point.x + size.cx + 25, point.y + size.cy + 4};
    return Create(rect, parent, id, text, border, cancelOnFocusLoss, modified, extraStyle);
}

void CInPlaceEditor::SetEditorFont(const plat::Font* font, bool resize)
{
    SetFont(font);
    if (!IsCreated() || !resize)
        return;
    RECT rect;
    GetWindowRect(&rect);
    POINT topLeft{rect.left, rect.top};
    if (plat::Wnd* parent = GetParent())
        parent->ScreenToClient(&topLeft);
    const SIZE size = MeasureText(m_text);
    MoveWindow(topLeft.x, topLeft.y, size.cx + 25, size.cy + 4);
}

int CInPlaceEditor::OnCreate()
{
    SetLimitText(MaxText);
    SetText(m_text);
    SelectAll();
    return 0;
}

void CInPlaceEditor::OnTextChanged()
{
    // The first change is the initial text being set.
    if (m_ignoreNextChange)
        m_ignoreNextChange = false;
    else
        m_modified = true;
}

void CInPlaceEditor::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    // A character posted before the end arrives after it: the item may be gone.
    if (m_ended)
        return;
    if (character == L'\r') {
        EndEdit(true);
        return;
    }
    if (character == 27) {
        EndEdit(false);
        return;
    }
    if (m_filter == nullptr || m_filter->AcceptsChar(character))
        CLineEdit::OnChar(character, repeatCount, flags);
}

bool CInPlaceEditor::AcceptsPastedChar(UINT character) const
{
    return CLineEdit::AcceptsPastedChar(character) && (m_filter == nullptr || m_filter->AcceptsChar(character));
}

bool CInPlaceEditor::OnMouseWheel(UINT, short, POINT)
{
    return true;
}

void CInPlaceEditor::OnKillFocus(plat::Wnd* newWnd)
{
    CLineEdit::OnKillFocus(newWnd);
    if (newWnd != this)
        EndAsOnFocusLoss();
}

void CInPlaceEditor::EndAsOnFocusLoss()
{
    EndEdit(!m_cancelOnFocusLoss && m_modified);
}

void CInPlaceEditor::EndEdit(bool commit)
{
    if (m_ended)
        return;
    m_ended = true;
    // Destroyed when the message arrives, after the caller has returned.
    PostMessage(WM_CLOSE);
    // The filter is the edited item, which the owner may delete once it hears
    // of the end: nothing reaches it afterwards.
    IInPlaceEditInputFilter* filter = std::exchange(m_filter, nullptr);
    if (commit) {
        m_text = GetEditText();
        if (filter != nullptr)
            filter->CommitText(m_text);
    }
    LastText() = m_text;
    NotifyParent(commit ? NotifyValueCommitted : NotifyEditEnded);
}

LRESULT CInPlaceEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_CLOSE)
        return CLineEdit::WindowProc(message, wParam, lParam);
    DestroyWindow();
    // Nothing touches the object after the close message has been handled.
    if (m_autoDelete)
        delete this;
    return 0;
}
