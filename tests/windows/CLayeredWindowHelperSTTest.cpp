// Window opacity through the window library looked up at run time.
#include <gtest/gtest.h>

#include "win32/base/Clock.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"
#include "windows/CLayeredWindowHelperST.h"

namespace {

// Applies opacity percentages to small popup windows and reads the resulting alpha back from the
// simulated desktop. Each test makes its windows with or without WS_EX_LAYERED, calls the helper,
// and checks both its answer and the window's state. The fixture registers the window class first,
// because Make depends on it.
class CLayeredWindowHelperSTTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW plain{};
        plain.lpfnWndProc = &DefWindowProcW;
        plain.lpszClassName = u"OpacityTestWindow";
        RegisterClassW(&plain);
    }
    void TearDown() override { desktop.Reset(); }

    HWND Make(DWORD exStyle) {
        return CreateWindowExW(exStyle, u"OpacityTestWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100,
                               100, nullptr, nullptr, nullptr, nullptr);
    }
    BYTE Alpha(HWND h) const { return desktop.Info(h)->alpha; }

    lumeno::win32::DesktopControl desktop;
    CLayeredWindowHelperST helper;
    lumeno::win32::ScopedVirtualClock clock;
};

TEST_F(CLayeredWindowHelperSTTest, HoldsThePercentBetween20And100) {
    // Percentages are held to 20–100 and scaled to 255 with the fraction dropped: 1 becomes 20 and
    // gives 51, 50 gives 127.5 and so 127, 250 becomes 100 and gives 255.
    const struct {
        int percent;
        BYTE alpha;
    } cases[] = {{1, 51}, {-5, 51}, {20, 51}, {50, 127}, {99, 252}, {100, 255}, {250, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        HWND h = Make(WS_EX_LAYERED);
        EXPECT_TRUE(helper.ApplyOpacityPercent(h, c.percent));
        EXPECT_EQ(Alpha(h), c.alpha);
        // A layered window is not displayed until its attributes are set, so being on screen
        // confirms the call took effect.
        EXPECT_TRUE(desktop.Info(h)->onScreen);
    }
}

TEST_F(CLayeredWindowHelperSTTest, AWindowThatIsNotLayeredFails) {
    HWND h = Make(0);
    EXPECT_FALSE(helper.ApplyOpacityPercent(h, 50));
    // A refused call leaves the window fully opaque.
    EXPECT_EQ(Alpha(h), 255);
}

TEST_F(CLayeredWindowHelperSTTest, FailsOnASystemWithoutLayeredWindows) {
    // `helper` already exists when the export is taken away, so the failure has to show up in the
    // call itself.
    desktop.SetLayeredWindowsExported(false);
    HWND h = Make(WS_EX_LAYERED);
    EXPECT_FALSE(helper.ApplyOpacityPercent(h, 50));
    EXPECT_FALSE(desktop.Info(h)->onScreen);
}

}  // namespace
