// The drawing helpers: the bitmap button and the off-screen surface, on the virtual clock.
#include <gtest/gtest.h>

#include <functional>

#include "afx/Afx.h"
#include "notify/CBitButton.h"
#include "notify/CMemoryDC.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ResourceTable.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::win32::Bitmap;
using lumeno::win32::DesktopControl;

// The two halves differ in colour, so one pixel tells which half of the strip a button is showing.
constexpr COLORREF kTop = RGB(200, 30, 40), kBottom = RGB(30, 40, 200);

// A popup the size of a notification, which paints through `paint` when asked.
class Popup : public CWnd {
public:
    // The map chains to CWnd's own, so messages other than WM_PAINT still reach the base class
    // handlers.
    static const MessageMap& ClassMessageMap() {
        static const MessageMap map(&CWnd::ClassMessageMap,
                                    {MapMessage<WM_PAINT, &Popup::OnPaint>()});
        return map;
    }
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }
    // The CPaintDC is made even when `paint` is empty: its constructor validates the update
    // region, and without that WM_PAINT would keep coming.
    void OnPaint() {
        CPaintDC dc(this);
        if (paint) paint(dc);
    }
    // Stays set for later paints. A callback may capture a test's locals by reference, because
    // TearDown destroys the window before it runs the message loop again.
    std::function<void(CPaintDC&)> paint;
};

class DrawingHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.SetScreen(800, 600);
        // A two-image strip, 29 × 58: kTop above, kBottom below.
        Bitmap strip{29, 58, {}};
        // Pixels are appended row by row, so y must be the outer loop; rows 0–28 become kTop and
        // rows 29–57 kBottom.
        for (int y = 0; y < 58; ++y) {
            for (int x = 0; x < 29; ++x) {
                strip.pixels.push_back(lumeno::win32::PixelOf(y < 29 ? kTop : kBottom));
            }
        }
        lumeno::win32::ResourceTable::Instance().AddBitmap(700, strip);
        // The popup has no frame, so a client point plus 100 is its screen point. The class brush
        // makes untouched areas white, which the memory DC tests rely on.
        ASSERT_TRUE(popup.CreateEx(
            0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
            u"Vamoro", WS_POPUP | WS_VISIBLE, 100, 100, 220, 160, nullptr, nullptr));
    }
    void TearDown() override {
        popup.DestroyWindow();
        desktop.Reset();
        desktop.RunUntilIdle();
        CWnd::DeleteTempMap();
        CDC::DeleteTempMap();
        CGdiObject::DeleteTempMap();
    }
    // Places the button in the popup's top right corner, client x 191–219, which is screen x
    // 291–319. BS_OWNERDRAW leaves the painting to the button class instead of the system.
    void MakeCloseButton(CBitButton& button) {
        ASSERT_TRUE(button.Create(u"닫기", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                  RECT{220 - 29, 0, 220, 29}, &popup, 101));
    }

    // Members are destroyed in reverse order, so the popup goes before the desktop and the clock
    // outlives both.
    lumeno::win32::ScopedVirtualClock clock{0};
    DesktopControl desktop;
    Popup popup;
};

TEST_F(DrawingHelpersTest, ABitButtonTakesItsPicturesSizeAndShowsIt) {
    CBitButton close;
    MakeCloseButton(close);
    ASSERT_TRUE(close.LoadButtonBitmap(315));  // the buy alert's close button
    RECT r{};
    close.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 29);
    EXPECT_EQ(r.bottom - r.top, 29);
    EXPECT_EQ(r.left, 100 + 220 - 29);  // kept in place
    desktop.RunUntilIdle();
    // The expected pixels are loaded with the 3D colour mapping, so the comparison is with the
    // mapped greys and not the raw resource.
    HBITMAP resource = static_cast<HBITMAP>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(315), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    ASSERT_NE(resource, nullptr);
    {
        // The lock covers the whole use of the pointer into the GDI table; the block ends before
        // DeleteObject makes that pointer invalid.
        lumeno::win32::GdiLock lock;
        const Bitmap* picture = lumeno::win32::GdiObjects::Instance().FindBitmap(resource);
        for (POINT p : {POINT{0, 0}, POINT{14, 14}, POINT{28, 28}, POINT{10, 19}}) {
            EXPECT_EQ(desktop.Pixel(r.left + p.x, r.top + p.y),
                      lumeno::win32::ColorOf(picture->At(p.x, p.y)));
        }
    }
    DeleteObject(resource);
}

TEST_F(DrawingHelpersTest, WithTheHoverStripTheLowerHalfShowsWhileTheMouseIsOver) {
    CBitButton button;
    MakeCloseButton(button);
    // With the strip on, one image is half the bitmap's height: 58 / 2 = 29, the size expected
    // below.
    button.SetHoverStrip(TRUE);
    button.LoadButtonBitmap(700);
    RECT r{};
    button.GetWindowRect(&r);
    ASSERT_EQ(r.right - r.left, 29);
    ASSERT_EQ(r.bottom - r.top, 29);
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(r.left + 5, r.top + 5), kTop);
    desktop.MoveMouse({r.left + 10, r.top + 10});
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(r.left + 5, r.top + 5), kBottom);
    // The button's last row, 28, comes from strip row 29 + 28 = 57.
    EXPECT_EQ(desktop.Pixel(r.left + 5, r.top + 28), kBottom);
    // Pressing does not change the picture; the cursor the mouse brought stays.
    desktop.Press(lumeno::win32::MouseButton::Left);
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(r.left + 5, r.top + 5), kBottom);
    desktop.Release(lumeno::win32::MouseButton::Left);
    EXPECT_TRUE(desktop.CursorChanges().empty());
    // This point is still inside the popup but left of the button, so the button must notice the
    // mouse leaving it.
    desktop.MoveMouse({150, 150});
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(r.left + 5, r.top + 5), kTop);
}

TEST_F(DrawingHelpersTest, WithoutTheHoverStripTheWholePictureShowsWhateverTheMouseDoes) {
    CBitButton button;
    MakeCloseButton(button);
    button.LoadButtonBitmap(700);
    RECT r{};
    button.GetWindowRect(&r);
    // The button was created 29 high and grows to the full 58 rows; row 5 is then kTop and row 40
    // kBottom, even under the mouse.
    EXPECT_EQ(r.bottom - r.top, 58);
    desktop.MoveMouse({r.left + 10, r.top + 10});
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(r.left + 5, r.top + 5), kTop);
    EXPECT_EQ(desktop.Pixel(r.left + 5, r.top + 40), kBottom);
}

TEST_F(DrawingHelpersTest, AMemoryDCWithoutARectangleCoversTheClipBoxStartingInTheBackground) {
    const COLORREF background = RGB(10, 200, 10);
    popup.paint = [&](CPaintDC& dc) {
        dc.SetBkColor(background);
        RECT box{};
        dc.GetClipBox(&box);
        // No copy is called for: the surface reaches the window when `memory` is destroyed at the
        // end of the callback, while the CPaintDC in OnPaint is still alive.
        CMemoryDC memory(&dc);
        // Drawing uses the window's coordinates; the block lands in the middle of the box.
        memory.FillSolidRect(box.left + 5, box.top + 5, 10, 10, RGB(0, 0, 0));
        // Nothing reaches the window before the surface is copied.
        EXPECT_EQ(desktop.Pixel(100 + box.left + 1, 100 + box.top + 1), RGB(255, 255, 255));
    };
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(101, 101), background);
    // Screen 107 is client 7, inside the block that spans 5 to 14; client 1 above lies outside it
    // and shows the fill.
    EXPECT_EQ(desktop.Pixel(107, 107), RGB(0, 0, 0));
    // A paint of part of the window covers that part only.
    popup.paint = [&](CPaintDC& dc) {
        dc.SetBkColor(RGB(0, 0, 255));
        CMemoryDC memory(&dc);
    };
    // In screen terms the part starts at (200, 150), so (201, 151) turns blue while (199, 151),
    // just left of it, keeps the first paint's colour.
    const RECT part{100, 50, 220, 160};
    ::InvalidateRect(popup, &part, FALSE);
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(101, 101), background);
    EXPECT_EQ(desktop.Pixel(201, 151), RGB(0, 0, 255));
    EXPECT_EQ(desktop.Pixel(199, 151), background);
}

TEST_F(DrawingHelpersTest, AMemoryDCWithARectangleFillsAndCopiesThatRectangle) {
    popup.paint = [&](CPaintDC& dc) {
        dc.SetBkColor(RGB(250, 225, 237));
        const RECT header{0, 0, 220, 29};
        CMemoryDC memory(&dc, &header);
        // Glyphs are drawn over the surface's fill without a background box of their own.
        memory.SetBkMode(TRANSPARENT);
        RECT title{30, 3, 190, 29};
        memory.DrawText(u"삼성전자", &title, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    };
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(101, 101), RGB(250, 225, 237));
    EXPECT_EQ(desktop.Pixel(101, 131), RGB(255, 255, 255));  // below the header: untouched
    const Bitmap screen = desktop.Picture();
    bool ink = false;
    // Scans the left part of the title rectangle, moved by 100 to screen coordinates, and stops at
    // the first pixel that is not the fill. Glyph shapes are not compared.
    for (int x = 130; x < 200 && !ink; ++x) {
        for (int y = 103; y < 129 && !ink; ++y) {
            ink = screen.At(x, y) != lumeno::win32::PixelOf(RGB(250, 225, 237));
        }
    }
    EXPECT_TRUE(ink);  // the title's glyphs
}

TEST_F(DrawingHelpersTest, OnAPrinterTheMemoryDCDrawsStraightToTheTarget) {
    CDC printer;
    ASSERT_TRUE(printer.CreateCompatibleDC(nullptr));
    CBitmap page;
    page.CreateCompatibleBitmap(&printer, 20, 20);
    CBitmap* previous = printer.SelectObject(&page);
    // This flag alone makes the context count as a printer; it is otherwise an ordinary memory
    // context drawing into `page`.
    printer.m_bPrinting = TRUE;
    const RECT area{0, 0, 20, 20};
    {
        CMemoryDC memory(&printer, &area);
        EXPECT_TRUE(memory.IsPrinting());
        EXPECT_EQ(memory.m_hDC, printer.m_hDC);
        memory.FillSolidRect(2, 2, 3, 3, RGB(9, 8, 7));
        lumeno::win32::GdiLock lock;
        // Read while `memory` still exists, so the drawing cannot have come from a final copy. The
        // bitmap stores red in the high byte: RGB(9, 8, 7) is 0x090807 here, though the COLORREF
        // itself is 0x070809.
        EXPECT_EQ(lumeno::win32::GdiObjects::Instance().FindBitmap(page)->At(3, 3), 0x090807u);
    }
    // The printer's context is still there after the memory context is gone.
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 96);
    // `page` is destroyed before `printer`, and GDI does not delete a bitmap that is still
    // selected into a context.
    printer.SelectObject(previous);
}

}  // namespace
