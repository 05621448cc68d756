#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>

namespace {

// The dialog tests start the drawing layer on demand (UiStrings); it is shut
// down once, after the last test.
class DrawingLayerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { GraphEx_Exit(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DrawingLayerEnvironment);

} // namespace
