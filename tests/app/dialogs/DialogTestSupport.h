#pragma once
// What every dialog test needs of the start-up: the window system, the
// shared fonts and texts by id from the resources, undone at the end. The
// GUI support header shuts the drawing layer down after the last test.

#include "../../ui/GuiTestSupport.h"

#include "core/ResourceString.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "ui/gfx/GraphEx.h"

namespace dialog_test {

class UiStrings {
public:
    UiStrings()
    {
        plat::InitUi();
        if (GetDefaultFont()->IsEmpty())
            GraphEx_Init();
        m_previous = SetStringTableLoader(&plat::LoadString);
    }
    ~UiStrings() { SetStringTableLoader(m_previous); }
    UiStrings(const UiStrings&) = delete;
    UiStrings& operator=(const UiStrings&) = delete;

private:
    StringTableLoader m_previous = nullptr;
};

} // namespace dialog_test
