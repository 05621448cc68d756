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

// The first button, the default one: what a box answers that nobody sees.
int DefaultAnswerOf(UINT type)
{
    const UINT buttons = type & 0x0F;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
}

// The program ends without its user: the text goes where it can still be
// read afterwards, and the box answers at once.
int AnswerUnattended(const MessageBoxRequest& request)
{
    const int answer = DefaultAnswerOf(request.type);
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
    const int answer = AnswerOf(box.exec());
    // A box the program's end closed was answered by nobody.
    return IsEndingUnattended() ? AnswerUnattended(request) : answer;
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
