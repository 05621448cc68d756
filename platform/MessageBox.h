#pragma once
// Modal message boxes. A handler may answer them instead of a person
// (scripted runs, tests).

#include "core/WinTypes.h"

#include <functional>
#include <string>

namespace plat {

class Wnd;

// Buttons and icons.
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
    Wnd* parent = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = MB_OK;
};

// An empty caption shows the application's name. Answers the button pressed.
// While the program ends unattended (IsEndingUnattended) nothing is shown,
// and a box up when the end comes is closed: the text goes to the log and to
// stderr, and the box answers what changes nothing: IDNO for Yes/No, IDCANCEL
// for OK/Cancel and Yes/No/Cancel, IDOK for a box with OK alone. A button the
// user pressed before the box closed stays the answer.
int MessageBox(Wnd* parent, const std::wstring& text, const std::wstring& caption, UINT type);
// The name of the running application, as message boxes show it.
std::wstring GetApplicationName();

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
// Install (or, with an empty handler, remove) the handler; answers the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace plat
