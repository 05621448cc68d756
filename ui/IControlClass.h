#pragma once
// The window class a control answers ("Button", "Static", "Edit",
// "ComboBox", ...), which automatic layout goes by.

#include <string>

namespace plat {
class Wnd;
}

class IControlClass {
public:
    virtual std::wstring GetClassName() const = 0;

protected:
    ~IControlClass() = default;
};

// The control's class name; the program's own windows answer an empty one.
std::wstring GetControlClassName(const plat::Wnd& window);
