// The class library's device contexts and drawing objects over the drawing layer.
#include "AfxTestSupport.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/PixelTarget.h"

namespace lumeno::afx::test {
namespace {

// Draws through the class library's wrappers and reads back single pixels, handles or settings.
// The fixture keeps a white bitmap selected in a memory context, and Pixel reads that bitmap
// directly under the drawing lock, whatever the context's mapping or colours are. The tests with
// windows look at the virtual desktop instead, and must let it run until idle before a painted
// pixel can be expected there.
COLORREF PixelOfBitmap(HBITMAP bitmap, int x, int y) {
    win32::GdiLock lock;
    return win32::ColorOf(win32::GdiObjects::Instance().FindBitmap(bitmap)->At(x, y));
}

// A memory context with a 40 × 30 white bitmap.
class DeviceContextTest : public AfxTest {
protected:
    // The order matters: the base class resets the system state first, the bitmap needs the
    // context it is made for, and the fill must follow the selection to land in this bitmap.
    void SetUp() override {
        AfxTest::SetUp();
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 40, 30));
        // The handle, not the temporary wrapper, which a test may free (DeleteTempMap).
        previous = dc.SelectObject(&bitmap)->m_hObject;
        dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    }
    // Undoes SetUp backwards. The old bitmap goes back while the context still exists, so the
    // test's bitmap is selected nowhere when it is deleted.
    void TearDown() override {
        ::SelectObject(dc, previous);
        dc.DeleteDC();
        CGdiObject::DeleteTempMap();
        AfxTest::TearDown();
    }
    COLORREF Pixel(int x, int y) const { return PixelOfBitmap(bitmap, x, y); }

    CDC dc;
    CBitmap bitmap;
    HGDIOBJ previous = nullptr;
};

TEST_F(DeviceContextTest, SelectObjectGivesTheObjectSelectedBefore) {
    ASSERT_NE(previous, nullptr);
    EXPECT_NE(previous, bitmap.m_hObject);  // the default bitmap
    CPen pen(PS_SOLID, 2, RGB(200, 200, 200));
    // A new context holds the stock black pen and white brush, so those come back first. Selecting
    // the old pen again returns the test's pen and leaves it free to be deleted with its wrapper.
    CPen* oldPen = dc.SelectObject(&pen);
    EXPECT_EQ(oldPen->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.SelectObject(oldPen)->m_hObject, pen.m_hObject);
    CBrush brush(RGB(1, 2, 3));
    CBrush* oldBrush = dc.SelectObject(&brush);
    EXPECT_EQ(oldBrush->m_hObject, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(dc.SelectObject(oldBrush)->m_hObject, brush.m_hObject);
    BITMAP info{};
    EXPECT_GT(bitmap.GetBitmap(&info), 0);
    EXPECT_EQ(info.bmWidth, 40);
    // Temporary wrappers do not own their handles: the brush is still there.
    CGdiObject::DeleteTempMap();
    // Selecting an invalid handle gives null, so a result here shows that the brush outlived the
    // wrappers. The stock brush then replaces it before it is destroyed.
    EXPECT_NE(::SelectObject(dc, brush), nullptr);
    ::SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

TEST_F(DeviceContextTest, FillSolidRectLeavesItsColourAsTheBackgroundColour) {
    // The arguments are position and size: 2 + 3 = 5, so pixels 2 to 4 are filled and 5 keeps the
    // white.
    dc.FillSolidRect(2, 2, 3, 3, RGB(10, 20, 30));
    EXPECT_EQ(Pixel(4, 4), RGB(10, 20, 30));
    EXPECT_EQ(Pixel(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetBkColor(), RGB(10, 20, 30));
}

TEST_F(DeviceContextTest, Draw3dRectPutsOneColourTopLeftAndTheOtherBottomRight) {
    const COLORREF light = RGB(255, 0, 0), dark = RGB(0, 0, 255);
    // Right and bottom lie outside the rectangle, so its last column is 14 and its last row 11.
    // The two corners shared by both colours go to the bottom-right one.
    const RECT r{5, 5, 15, 12};
    dc.Draw3dRect(&r, light, dark);
    EXPECT_EQ(Pixel(5, 5), light);
    EXPECT_EQ(Pixel(13, 5), light);
    EXPECT_EQ(Pixel(5, 10), light);
    EXPECT_EQ(Pixel(14, 5), dark);  // top-right corner
    EXPECT_EQ(Pixel(5, 11), dark);  // bottom-left corner
    EXPECT_EQ(Pixel(14, 11), dark);
    EXPECT_EQ(Pixel(6, 6), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(15, 11), RGB(255, 255, 255));
}

TEST_F(DeviceContextTest, PointFontsTakeTheirHeightFromNinetySixPixelsPerInch) {
    struct Case {
        int tenths;
        LONG height;
    };
    // The height is tenths × 96 / 720, negative because it is a character height. 90 gives 12 and
    // 120 gives 16; 80 gives 10.67, which is cut to 10 and not rounded to 11.
    for (const Case& c : {Case{90, -12}, Case{80, -10}, Case{120, -16}}) {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.tenths, u"Malgun Gothic", &dc));
        LOGFONTW logFont{};
        font.GetObject(sizeof logFont, &logFont);
        EXPECT_EQ(logFont.lfHeight, c.height) << c.tenths;
        EXPECT_EQ(std::u16string(logFont.lfFaceName), u"Malgun Gothic");
    }
    CFont screenFont;
    // Without a context the result is the same as with one at 96 pixels per inch.
    ASSERT_TRUE(screenFont.CreatePointFont(80, u"굴림"));
    LOGFONTW logFont{};
    screenFont.GetObject(sizeof logFont, &logFont);
    EXPECT_EQ(logFont.lfHeight, -10);
}

TEST_F(DeviceContextTest, MappingIsReadAndSetThroughTheWrapper) {
    // The mode has to be set first, since extents take effect only in a scalable mode.
    EXPECT_EQ(dc.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
    dc.SetWindowExt(10, 10);
    dc.SetViewportExt(20, 20);
    EXPECT_EQ(dc.GetWindowExt().cx, 10);
    EXPECT_EQ(dc.GetViewportExt().cy, 20);
    dc.SetWindowOrg(5, 5);
    EXPECT_EQ(dc.GetWindowOrg().x, 5);
    // With origin 5 and a scale of 20 / 10, the right edge becomes (10 - 5) × 2 = 10, and back
    // again 10 / 2 + 5 = 10. The left edge would go from 5 to 0.
    RECT r{5, 5, 10, 10};
    dc.LPtoDP(&r);
    EXPECT_EQ(r.right, 10);
    dc.DPtoLP(&r);
    EXPECT_EQ(r.right, 10);
    EXPECT_FALSE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
}

// A window that answers WM_PAINT by filling the area to be painted with green.
class PaintedWindow : public CWnd {
public:
    static const MessageMap& ClassMessageMap() {
        // Built once on first use and linked to the map of CWnd, where messages without an entry
        // here are looked up.
        static const MessageMap map(&CWnd::ClassMessageMap,
                                    {MapMessage<WM_PAINT, &PaintedWindow::OnPaint>()});
        return map;
    }
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }
    void OnPaint() {
        // Its constructor begins the painting and its destructor ends it, which marks the area as
        // painted; otherwise WM_PAINT would keep coming.
        CPaintDC paint(this);
        paint.FillSolidRect(&paint.m_ps.rcPaint, RGB(0, 128, 0));
    }
};

TEST_F(DeviceContextTest, PaintClientAndWindowContextsDrawIntoTheWindow) {
    PaintedWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE | WS_BORDER,
                                50, 50, 100, 80, nullptr, nullptr));
    // Lets the pending WM_PAINT be handled now, so that it cannot later cover what the two
    // contexts below draw.
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(60, 60), RGB(0, 128, 0));
    {
        CClientDC client(&window);
        client.FillSolidRect(0, 0, 10, 10, RGB(1, 1, 1));
        CWindowDC whole(&window);
        whole.FillSolidRect(0, 0, 1, 1, RGB(2, 2, 2));
    }
    EXPECT_EQ(desktop.Pixel(51, 51), RGB(1, 1, 1));  // the client starts inside the border
    EXPECT_EQ(desktop.Pixel(50, 50), RGB(2, 2, 2));
    window.DestroyWindow();
}

TEST_F(DeviceContextTest, ABitmapButtonDrawsItsBitmapWhenItsParentIsAskedToDrawIt) {
    // 96 is 12 × 8 pixels. Bitmap values have red in the high byte, so 0x0000FF is blue and equals
    // RGB(0, 0, 255), although a COLORREF has red in its low byte.
    win32::ResourceTable::Instance().AddBitmap(
        701, win32::Bitmap{12, 8, std::vector<std::uint32_t>(96, 0x0000FF)});
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 0, 0, 100,
                                100, nullptr, nullptr));
    CBitmapButton button;
    ASSERT_TRUE(
        button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 50, 50}, &parent, 5));
    ASSERT_TRUE(button.LoadBitmaps(701));
    EXPECT_FALSE(button.LoadBitmaps(702));  // no such bitmap
    // Loaded again, so that the rest does not depend on what the failed load left behind.
    ASSERT_TRUE(button.LoadBitmaps(701));
    // The button was made 40 × 40 and now shrinks to the 12 × 8 of its bitmap.
    button.SizeToContent();
    RECT r{};
    button.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 12);
    EXPECT_EQ(r.bottom - r.top, 8);
    button.Invalidate();
    desktop.RunUntilIdle();
    // The button now covers columns 10 to 21, so 15 shows the bitmap and 25 the white parent,
    // though it lay inside the button's first size.
    EXPECT_EQ(desktop.Pixel(15, 15), RGB(0, 0, 255));
    EXPECT_EQ(desktop.Pixel(25, 15), RGB(255, 255, 255));
    parent.DestroyWindow();
}

TEST_F(DeviceContextTest, TheBaseVisualManagerDrawsCaptionBarsWithThreeDimensionalEdges) {
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW), light = GetSysColor(COLOR_3DHIGHLIGHT);
    CMFCVisualManager base;
    // The last column and row are 19 and 11. An edge is two pixels wide, so its outer ring is
    // checked at 2 and its inner ring at 3.
    const RECT area{2, 2, 20, 12};
    base.OnDrawCaptionBarInfoArea(&dc, nullptr, area);
    EXPECT_EQ(Pixel(2, 2), shadow);  // sunken outside
    EXPECT_EQ(Pixel(19, 11), light);
    EXPECT_EQ(Pixel(3, 3), light);  // raised inside
    EXPECT_EQ(Pixel(18, 10), shadow);
    EXPECT_EQ(Pixel(10, 6), GetSysColor(COLOR_INFOBK));
    // The value -1 stands for no colour of its own, so the face colour is used. Here the outer
    // edge is light at the top left, the reverse of the info area.
    base.OnDrawCaptionBarBorder(&dc, nullptr, area, static_cast<COLORREF>(-1), FALSE);
    EXPECT_EQ(Pixel(10, 6), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(Pixel(2, 2), light);
    base.OnDrawCaptionBarBorder(&dc, nullptr, area, RGB(9, 9, 9), TRUE);
    EXPECT_EQ(Pixel(2, 2), RGB(9, 9, 9));  // flat: no edge
    CMFCVisualManagerWindows7 seven;
    seven.OnDrawCaptionBarBorder(&dc, nullptr, area, static_cast<COLORREF>(-1), FALSE);
    EXPECT_EQ(Pixel(2, 2), GetSysColor(COLOR_3DFACE));  // the Windows 7 look has no edges
}

}  // namespace
}  // namespace lumeno::afx::test
