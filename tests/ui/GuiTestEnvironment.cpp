#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>

namespace {

// GUI tests start the drawing layer on demand; it is shut down once, after
// the last test.
class DrawingLayerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { GraphEx_Exit(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DrawingLayerEnvironment);

} // namespace
