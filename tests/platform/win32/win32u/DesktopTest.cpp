/*
 * Checks what a program can ask about the desktop: its metrics, the taskbar window, the system
 * version and the rectangle helpers. The first three are set through the desktop control and read
 * back through the Win32 calls. Where a test sets nothing it runs on the fixture's defaults, so
 * the taskbar cases count on a 1920 by 1080 screen.
 */
#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {
namespace {

TEST_F(WindowTest, SystemMetricsFollowTheScreenAndFrameSizes) {
    desktop.SetScreen(1280, 1024);
    struct Case {
        int index;
        int value;
    };
    const Case cases[] = {{SM_CXSCREEN, 1280}, {SM_CYSCREEN, 1024}, {SM_CXFRAME, 4},
                          {SM_CYFRAME, 4},     {SM_CYCAPTION, 23},  {SM_CXBORDER, 1},
                          {SM_CYBORDER, 1},    {SM_CXEDGE, 2}};
    for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    RECT desk{};
    GetWindowRect(GetDesktopWindow(), &desk);
    EXPECT_EQ(desk, (RECT{0, 0, 1280, 1024}));
}

TEST_F(WindowTest, TheTaskbarIsAnEmptyTitledTopmostWindowAtTheChosenEdge) {
    struct Case {
        TaskbarEdge edge;
        RECT bar;
    };
    // With a thickness of 40 the bar starts at 1080 - 40 = 1040 along the bottom and at 1920 - 40
    // = 1880 along the right.
    const Case cases[] = {{TaskbarEdge::Bottom, {0, 1040, 1920, 1080}},
                          {TaskbarEdge::Right, {1880, 0, 1920, 1080}},
                          {TaskbarEdge::Top, {0, 0, 1920, 40}},
                          {TaskbarEdge::Left, {0, 0, 40, 1080}}};
    for (const Case& c : cases) {
        desktop.SetTaskbar(c.edge, 40);
        HWND bar = FindWindowW(u"Shell_TrayWnd", u"");
        ASSERT_NE(bar, nullptr);
        RECT r{};
        GetWindowRect(bar, &r);
        EXPECT_EQ(r, c.bar);
        EXPECT_TRUE(desktop.Info(bar)->topmost);
        EXPECT_TRUE(IsWindowVisible(bar));
    }
}

TEST_F(WindowTest, VersionIsTenUnlessSetAndNeedsTheRightStructureSize) {
    OSVERSIONINFOW info{};
    // The caller must state the size before the call; the last call of this test gives 12 and
    // fails.
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    for (DWORD major : {5u, 6u}) {
        desktop.SetVersion(major, 1);
        ASSERT_TRUE(GetVersionExW(&info));
        EXPECT_EQ(info.dwMajorVersion, major);
        EXPECT_EQ(info.dwMinorVersion, 1u);
    }
    desktop.SetVersion(10, 0);
    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExW(&info));
}

TEST_F(WindowTest, RectangleHelpersExcludeTheRightAndBottomEdges) {
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(PtInRect(&r, {0, 0}));
    EXPECT_FALSE(PtInRect(&r, {10, 5}));
    EXPECT_FALSE(PtInRect(&r, {5, 10}));
    // Moves each edge outward by 5: 0 becomes -5 and 10 becomes 15.
    InflateRect(&r, 5, 5);
    EXPECT_EQ(r, (RECT{-5, -5, 15, 15}));
    RECT a{0, 0, 4, 4}, b{5, 5, 6, 6}, out{};
    // The two do not touch, so the result is false and out is left empty.
    EXPECT_FALSE(IntersectRect(&out, &a, &b));
    EXPECT_TRUE(IsRectEmpty(&out));
}

}  // namespace
}  // namespace lumeno::win32::testing
