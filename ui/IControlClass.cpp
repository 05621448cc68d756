/*
 * Reads a window's control class name when it implements IControlClass.
 */
#include "ui/IControlClass.h"

#include "platform/Wnd.h"

std::wstring GetControlClassName(const plat::Wnd& window)
{
    const auto* control = dynamic_cast<const IControlClass*>(&window);
    return control != nullptr ? control->GetClassName() : std::wstring();
}
