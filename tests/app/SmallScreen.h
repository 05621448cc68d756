#pragma once
// A case that runs on a small screen: it starts this test program again,
// running only itself, on an offscreen screen of the size, and passes when
// that run passes. The screen of a test program is made when its first
// window is, so that a case cannot change it for itself.
//
//     if (app_test::RunOnScreenOf(800, 600))
//         return;
//     ... the case, on the small screen ...

#include "RerunAsChild.h"
#include "TestPaths.h"
#include "core/WinTypes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace app_test {

// Whether inner lies wholly inside outer; a rectangle as a failure shows it.
inline bool Inside(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

inline std::string RectText(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// In the case's own run: runs it again on the screen and checks how that
// ended; answers true, the case is done. In the run on the screen: false.
inline bool RunOnScreenOf(int width, int height)
{
    constexpr const char* kOnScreen = "KV_TEST_ON_SMALL_SCREEN";
    if (std::getenv(kOnScreen) != nullptr)
        return false;
    const std::string screen = (kvtest::ScratchDir() / "small-screen.json").string();
    std::ofstream(screen) << R"({"screens": [{"name": "small", "width": )" << width << R"(, "height": )" << height
                          << "}]}";
    RerunChild child = RerunCurrentTest(
        {"QT_QPA_PLATFORM="}, {"QT_QPA_PLATFORM=offscreen:configfile=" + screen, std::string(kOnScreen) + "=1"}, true);
    EXPECT_GE(child.pid, 0) << "the run on the screen could not start";
    if (child.pid < 0)
        return true;
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(child.errors, buffer, sizeof buffer)) != 0;)
        if (got > 0)
            report.append(buffer, size_t(got));
        else if (errno != EINTR)
            break;
    ::close(child.errors);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the run on a screen of " << width << " x " << height << " failed:\n"
        << report;
    return true;
}

} // namespace app_test
