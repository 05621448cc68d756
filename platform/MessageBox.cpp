#include "platform/MessageBox.h"

#include "core/LogMessage.h"
#include "core/TextHelpers.h"
#include "platform/MessageLoop.h"
#include "platform/qt/ActivationReturn.h"
#include "platform/qt/WndImpl.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

namespace plat {

namespace {

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOf(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

int AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

// What a box answers that nobody sees: the answer that changes nothing. A
// question is not agreed to (so no file is replaced or deleted), and a box
// that only tells is acknowledged.
int UnattendedAnswerOf(UINT type)
{
    switch (type & 0x0F) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

// Nobody answers the box (the program ends without its user): the text goes
// where it can still be read afterwards, and the box answers at once.
int AnswerUnattended(const MessageBoxRequest& request)
{
    const int answer = UnattendedAnswerOf(request.type);
    LogMessage(0, L"%ls: %ls", request.caption.c_str(), request.text.c_str());
    std::fprintf(stderr, "%s: %s\n", WideToUtf8(request.caption).c_str(), WideToUtf8(request.text).c_str());
    std::fflush(stderr);
    return answer;
}

} // namespace

int MessageBox(Wnd* parent, const std::wstring& text, const std::wstring& caption, UINT type)
{
    MessageBoxRequest request{parent, text, caption.empty() ? GetApplicationName() : caption, type};
    if (IsEndingUnattended())
        return AnswerUnattended(request);
    if (Handler())
        return Handler()(request);

    InitUi();
    QWidget* owner = parent && ImplOf(*parent) ? ImplOf(*parent)->widget.data() : nullptr;
    QMessageBox box(IconOf(type), QString::fromStdWString(request.caption), QString::fromStdWString(text),
                    ButtonsOf(type), owner);
    const ActivationReturn back(owner);
    const int clicked = box.exec();
    // A button pressed is the user's answer, even when the program's end
    // came before the box went away; a box that the end (or a quit request)
    // closed was answered by nobody.
    return box.clickedButton() != nullptr ? AnswerOf(clicked) : AnswerUnattended(request);
}

std::wstring GetApplicationName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::wstring(L"Kelvora") : name.toStdWString();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::swap(Handler(), handler);
    return handler;
}

} // namespace plat
