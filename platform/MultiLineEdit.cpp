/*
 * Wraps a QPlainTextEdit in a window. OnCreate makes the editor fill the host widget and wires
 * focus, Escape and change notification to the window's parent; OnSize keeps it filling. The text,
 * read-only and font calls go to the editor and do nothing once it is gone, when IsReadOnly
 * answers true. Line breaks are "\r\n" outside and "\n" inside.
 */
#include "platform/MultiLineEdit.h"

#include "platform/MessageBox.h"
#include "platform/WinMessages.h"
#include "platform/qt/Convert.h"
#include "platform/qt/FontImpl.h"
#include "platform/qt/WndImpl.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace plat {

namespace {

// Escape leaves the editor as it leaves an edit control: the parent gets
// IDCANCEL without a control window.
class EscapeToParent : public QObject {
public:
    EscapeToParent(QObject* parent, Wnd& edit) : QObject(parent), m_edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (Wnd* parent = m_edit.GetParent())
                parent->SendMessage(WM_COMMAND, IDCANCEL, 0);
            // The key is consumed even without a parent, so the editor itself never acts on
            // Escape.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Wnd& m_edit;
};

} // namespace

struct MultiLineEdit::EditImpl {
    // A QPointer turns null when Qt deletes the editor along with its host.
    QPointer<QPlainTextEdit> editor;
    // While the program sets the text: no change is reported.
    bool settingText = false;
};

MultiLineEdit::MultiLineEdit() : m_edit(std::make_unique<EditImpl>()) {}

MultiLineEdit::~MultiLineEdit() = default;

int MultiLineEdit::OnCreate()
{
    QWidget* host = ImplOf(*this)->widget;
    auto* editor = new QPlainTextEdit(host);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setGeometry(0, 0, host->width(), host->height());
    editor->show();
    // Focus and keys given to the window belong to the editor.
    host->setFocusProxy(editor);
    editor->installEventFilter(new EscapeToParent(editor, *this));
    // With the editor as context, the connection ends when the editor is destroyed.
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [this] {
        if (m_edit->settingText)
            return;
        if (Wnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, (static_cast<WPARAM>(EN_CHANGE) << 16) | GetDlgCtrlID(),
                                reinterpret_cast<LPARAM>(GetSafeHwnd()));
    });
    m_edit->editor = editor;
    return 0;
}

void MultiLineEdit::OnDestroy()
{
    m_edit->editor = nullptr;
}

void MultiLineEdit::OnSize(UINT, int cx, int cy)
{
    if (m_edit->editor)
        m_edit->editor->setGeometry(0, 0, cx, cy);
}

void MultiLineEdit::OnSetFocus(Wnd*)
{
    if (m_edit->editor)
        m_edit->editor->setFocus();
}

void MultiLineEdit::SetText(const std::wstring& text)
{
    if (!m_edit->editor)
        return;
    QString plain = ToQString(text);
    // Only "\r\n" pairs are folded; a lone "\r" stays in the text.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_edit->settingText = true;
    m_edit->editor->setPlainText(plain);
    // Typing continues the text.
    m_edit->editor->moveCursor(QTextCursor::End);
    m_edit->settingText = false;
}

std::wstring MultiLineEdit::GetText() const
{
    if (!m_edit->editor)
        return {};
    QString plain = m_edit->editor->toPlainText();
    // Every line break comes back as "\r\n", so text whose breaks were all "\r\n" round-trips
    // unchanged.
    plain.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return ToWString(plain);
}

void MultiLineEdit::SetReadOnly(bool readOnly)
{
    if (m_edit->editor)
        m_edit->editor->setReadOnly(readOnly);
}

bool MultiLineEdit::IsReadOnly() const
{
    return !m_edit->editor || m_edit->editor->isReadOnly();
}

void MultiLineEdit::SetFont(const Font& font)
{
    // A font without an implementation leaves the editor's font as it is.
    if (m_edit->editor && font.GetImpl() != nullptr)
        m_edit->editor->setFont(font.GetImpl()->font);
}

} // namespace plat
