// The work area windows are placed in: a taskbar at the bottom or right shrinks it, at the
// top or left it does not.
#include <gtest/gtest.h>

#include "win32/Windows.h"
#include "win32/win32u/DesktopControl.h"
#include "windows/WorkArea.h"

namespace {

using lumeno::win32::TaskbarEdge;

// One taskbar position: thickness is its height at the top or bottom and its width at the left or
// right, and expected is the area on a 1280 by 1024 screen.
struct Case {
    const char* name;
    TaskbarEdge edge;
    int thickness;
    RECT expected;
};

class WorkAreaTest : public ::testing::TestWithParam<Case> {
protected:
    // Puts a 1920 by 1080 screen with a 40-pixel bottom taskbar back after each case, so that a
    // case's settings do not carry over.
    void TearDown() override {
        desktop.SetScreen(1920, 1080);
        desktop.SetTaskbar(TaskbarEdge::Bottom, 40);
    }
    lumeno::win32::DesktopControl desktop;
};

TEST_P(WorkAreaTest, LeavesOutATaskbarAtTheBottomOrRightOnly) {
    desktop.SetScreen(1280, 1024);
    desktop.SetTaskbar(GetParam().edge, GetParam().thickness);
    RECT area{};
    GetWorkArea(&area);
    EXPECT_EQ(area.left, GetParam().expected.left);
    EXPECT_EQ(area.top, GetParam().expected.top);
    EXPECT_EQ(area.right, GetParam().expected.right);
    EXPECT_EQ(area.bottom, GetParam().expected.bottom);
}

// Bottom gives 1024 - 40 = 984 and Right gives 1280 - 60 = 1220; the other two keep the whole
// screen. The last argument names each test after its case, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Edges, WorkAreaTest,
    ::testing::Values(Case{"Bottom", TaskbarEdge::Bottom, 40, {0, 0, 1280, 984}},
                      Case{"Right", TaskbarEdge::Right, 60, {0, 0, 1220, 1024}},
                      Case{"Top", TaskbarEdge::Top, 40, {0, 0, 1280, 1024}},
                      Case{"Left", TaskbarEdge::Left, 60, {0, 0, 1280, 1024}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
