#include "platform/MessageBox.h"

#include "platform/MessageLoop.h"
#include "platform/qt/ActivationReturn.h"
#include "platform/qt/WndImpl.h"

#include <QCoreApplication>
#include <QMessageBox>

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

} // namespace

int MessageBox(Wnd* parent, const std::wstring& text, const std::wstring& caption, UINT type)
{
    MessageBoxRequest request{parent, text, caption.empty() ? GetApplicationName() : caption, type};
    if (Handler())
        return Handler()(request);

    InitUi();
    QWidget* owner = parent && ImplOf(*parent) ? ImplOf(*parent)->widget.data() : nullptr;
    QMessageBox box(IconOf(type), QString::fromStdWString(request.caption), QString::fromStdWString(text),
                    ButtonsOf(type), owner);
    const ActivationReturn back(owner);
    return AnswerOf(box.exec());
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
