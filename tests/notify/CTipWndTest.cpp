// The tip window's picture: background, one-pixel border, the text inside the margin even
// when it is too long, and the paint timer that draws it at once.
#include <gtest/gtest.h>

#include <string>

#include "afx/Afx.h"
#include "notify/CTipWnd.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::win32::DesktopControl;

constexpr COLORREF kBack = RGB(240, 240, 240);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The tip's rectangle on the screen.
constexpr RECT kPlace{100, 100, 300, 130};

class CTipWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tip.Create(CWnd::GetDesktopWindow(), WS_CHILD, kPlace));
        tip.SetMargin(10);
        tip.SetBkColor(kBack);
    }
    void TearDown() override {
        tip.DestroyWindow();
        desktop.Reset();
        desktop.RunUntilIdle();
        CWnd::DeleteTempMap();
        CDC::DeleteTempMap();
    }
    // Whether any pixel of the screen rectangle differs from `color`.
    bool Ink(RECT r, COLORREF color) const {
        const lumeno::win32::Bitmap screen = desktop.Picture();
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (screen.At(x, y) != lumeno::win32::PixelOf(color)) return true;
            }
        }
        return false;
    }

    lumeno::win32::ScopedVirtualClock clock;
    DesktopControl desktop;
    CWinApp app;
    CTipWnd tip;
};

TEST_F(CTipWndTest, PaintsItsBackgroundBorderAndTextInsideTheMargin) {
    tip.SetText(u"새 알림이 있습니다");
    tip.ShowWindow(SW_SHOW);
    desktop.RunUntilIdle();
    // The border runs along every edge, the right and bottom ones at width and height − 1.
    for (const POINT p : {POINT{100, 100}, POINT{299, 100}, POINT{100, 129}, POINT{299, 129},
                          POINT{200, 100}, POINT{200, 129}, POINT{100, 115}, POINT{299, 115}}) {
        EXPECT_EQ(desktop.Pixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    }
    EXPECT_EQ(desktop.Pixel(101, 101), kBack);
    EXPECT_TRUE(Ink({110, 110, 290, 120}, kBack)) << "the text";
    EXPECT_FALSE(Ink({101, 101, 110, 129}, kBack)) << "nothing in the left margin";
    EXPECT_FALSE(Ink({101, 101, 299, 110}, kBack)) << "nothing in the top margin";
}

TEST_F(CTipWndTest, ALongTextStaysInsideTheMargin) {
    tip.SetText(std::u16string(80, u'가'));
    tip.ShowWindow(SW_SHOW);
    desktop.RunUntilIdle();
    EXPECT_TRUE(Ink({270, 110, 290, 120}, kBack)) << "drawn up to the margin";
    EXPECT_FALSE(Ink({291, 101, 299, 129}, kBack)) << "nothing in the right margin";
}

TEST_F(CTipWndTest, ThePaintTimerDrawsAtOnceAndOnce) {
    tip.ShowWindow(SW_SHOW);
    desktop.RunUntilIdle();
    ASSERT_EQ(desktop.Pixel(150, 115), kBack);
    // A colour change alone does not ask for a paint; the timer draws it.
    tip.SetBkColor(RGB(255, 255, 200));
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(150, 115), kBack);
    tip.SetTimer(CTipWnd::kPaintTimer, 50);
    desktop.AdvanceBy(50);
    EXPECT_EQ(desktop.Pixel(150, 115), RGB(255, 255, 200));
    tip.SetBkColor(kBack);
    desktop.AdvanceBy(200);
    EXPECT_EQ(desktop.Pixel(150, 115), RGB(255, 255, 200)) << "the timer stopped";
}

}  // namespace
