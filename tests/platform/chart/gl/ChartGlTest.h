#pragma once

// The fixture of the tests that draw charts with OpenGL on the X display (Xvfb with Mesa under
// scripts/test).

#include "platform/chart/Chart3D.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace chart_test {

// Without an X display the program starts offscreen and every test skips; ctest gives it the
// display, and QT_QPA_PLATFORM=xcb, when one is there.
inline const bool platformChosen = [] {
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

class ChartGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformChosen);
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (DISPLAY is not set): run under xvfb-run, as "
                            "scripts/test does";
        ASSERT_TRUE(platform::chart::Chart3D::openGLAvailable())
            << "no OpenGL on display " << std::getenv("DISPLAY");
    }
};

} // namespace chart_test
