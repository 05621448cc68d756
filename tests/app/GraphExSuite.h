#pragma once
// A test suite whose windows draw through GraphEx: the user interface and
// GraphEx are started once for the suite, on top of any fixture.

#include "platform/MessageLoop.h"
#include "ui/gfx/GraphEx.h"

namespace app_test {

template <typename Fixture>
class GraphExSuite : public Fixture {
public:
    static void SetUpTestSuite()
    {
        plat::InitUi();
        GraphEx_Init();
    }
    static void TearDownTestSuite() { GraphEx_Exit(); }
};

} // namespace app_test
