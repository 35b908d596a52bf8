/*
 * Runs GDI calls against the fixture's memory context and checks them in two ways: by their return
 * values for selection, clipping and mapping, and by reading single pixels back for drawing. State
 * set on the context, such as a pen, a clip or a mapping mode, lasts for the rest of a test, so
 * later steps build on earlier ones. Rectangles leave out their right and bottom edges throughout,
 * and many checks sit on the last pixel inside and the first one outside.
 */
#include "GdiFixture.h"

namespace lumeno::win32::testing {
namespace {

TEST_F(GdiTest, SelectObjectGivesBackWhatWasSelectedOfTheSameKind) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
    // Each kind of object has its own place in the context: selecting a pen or font does not
    // disturb the brush, so red comes back three calls later. The first answers also show the
    // defaults of a new context.
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), red);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);

    // A bitmap lives in one memory context at a time; the previous one comes back on
    // deselection.
    HDC other = CreateCompatibleDC(dc);
    // Refused with null because the bitmap is still selected into dc.
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    HBITMAP small = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ first = SelectObject(other, small);
    EXPECT_NE(first, nullptr);
    // Puts the context's initial bitmap back, which frees the small one so that it can be deleted
    // below.
    EXPECT_EQ(SelectObject(other, first), small);
    BITMAP info{};
    EXPECT_EQ(GetObjectW(small, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteObject(small));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(red));                         // gone
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
    EXPECT_NE(GetObjectW(GetStockObject(BLACK_BRUSH), 0, nullptr), -1);
}

TEST_F(GdiTest, FillRectCoversLeftAndTopButNotRightAndBottom) {
    const RECT r{10, 20, 30, 25};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_TRUE(FillRect(dc, &r, brush));
    // RGB() keeps red in the lowest byte, while At gives red in the highest: RGB(1, 2, 3) is read
    // back as 0x010203.
    EXPECT_EQ(At(10, 20), 0x010203u);
    EXPECT_EQ(At(29, 24), 0x010203u);
    EXPECT_FALSE(IsInk(30, 24));
    EXPECT_FALSE(IsInk(29, 25));
    EXPECT_FALSE(IsInk(9, 20));
    // A system colour index + 1 is a brush too.
    const RECT s{0, 0, 2, 2};
    // The 1 is added because colour index 0 would otherwise look like a null brush.
    FillRect(dc, &s, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_INFOBK + 1)));
    EXPECT_EQ(At(1, 1), 0xFFFFE1u);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    DeleteObject(brush);
}

TEST_F(GdiTest, FrameRectDrawsOneUnitInsideTheRectangle) {
    const RECT r{5, 5, 15, 12};
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The frame lies within the rectangle, so its far edges are at right - 1 = 14 and bottom - 1 =
    // 11.
    EXPECT_TRUE(IsInk(5, 5));
    EXPECT_TRUE(IsInk(14, 11));
    EXPECT_TRUE(IsInk(14, 5));
    EXPECT_FALSE(IsInk(6, 6));
    EXPECT_FALSE(IsInk(15, 11));
    EXPECT_FALSE(IsInk(14, 12));
}

TEST_F(GdiTest, LinesLeaveOutTheirLastPixel) {
    struct Case {
        POINT from, to;
        std::vector<POINT> drawn, left;
    };
    // The start is drawn and the end is not, whatever the direction: upwards from y = 30 to 25 the
    // ink covers 30 to 26. A line of no length therefore draws nothing.
    const Case cases[] = {
        {{10, 10}, {15, 10}, {{10, 10}, {14, 10}}, {{15, 10}}},
        {{20, 30}, {20, 25}, {{20, 30}, {20, 26}}, {{20, 25}}},
        {{40, 40}, {44, 44}, {{40, 40}, {43, 43}}, {{44, 44}}},
        {{60, 60}, {60, 60}, {}, {{60, 60}}},
    };
    for (const Case& c : cases) {
        Clear();
        MoveToEx(dc, c.from.x, c.from.y, nullptr);
        EXPECT_TRUE(LineTo(dc, c.to.x, c.to.y));
        for (POINT p : c.drawn) EXPECT_TRUE(IsInk(p.x, p.y)) << p.x << "," << p.y;
        for (POINT p : c.left) EXPECT_FALSE(IsInk(p.x, p.y)) << p.x << "," << p.y;
        POINT now{};
        // Moves only to get the previous position back, which LineTo should have left at its end
        // point, though that pixel was not drawn.
        MoveToEx(dc, 0, 0, &now);
        EXPECT_EQ(now.x, c.to.x);  // the current position moved to the end
    }
}

TEST_F(GdiTest, AWidePenDrawsItsWidthCentredAndPolylineClosesAFrame) {
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(200, 200, 200));
    HGDIOBJ old = SelectObject(dc, pen);
    // The chat view's border: through the corners of a 100 × 50 area shrunk by one.
    const POINT corners[] = {{1, 1}, {98, 1}, {98, 48}, {1, 48}, {1, 1}};
    EXPECT_TRUE(Polyline(dc, corners, 5));
    // Two pixels centred on a coordinate cover it and the one before: the edge at 1 fills 0 and 1,
    // the one at 98 fills 97 and 98. That leaves 2 and 99 free, as checked below.
    for (POINT p : std::vector<POINT>{{0, 0}, {50, 0}, {50, 1}, {97, 47}, {0, 25}, {1, 25}}) {
        EXPECT_EQ(At(p.x, p.y), 0xC8C8C8u) << p.x << "," << p.y;
    }
    EXPECT_FALSE(IsInk(50, 2));
    EXPECT_FALSE(IsInk(2, 25));
    EXPECT_FALSE(IsInk(99, 25));
    // Selecting another pen also releases the wide one, which must not be in use when it is
    // deleted.
    SelectObject(dc, GetStockObject(NULL_PEN));
    MoveToEx(dc, 0, 100, nullptr);
    LineTo(dc, 100, 100);
    EXPECT_FALSE(IsInk(50, 100));
    SelectObject(dc, old);
    DeleteObject(pen);
}

TEST_F(GdiTest, ExcludeClipRectKeepsDrawingOutAndGetClipBoxBoundsWhatIsLeft) {
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, kWidth);
    // The kind-5 frame band: everything but an inner rectangle gets the colour.
    EXPECT_EQ(ExcludeClipRect(dc, 4, 4, 36, 26), COMPLEXREGION);
    const RECT all{0, 0, 40, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_TRUE(IsInk(3, 3));
    EXPECT_TRUE(IsInk(36, 26));
    EXPECT_FALSE(IsInk(4, 4));
    EXPECT_FALSE(IsInk(35, 25));
    // The box bounds the remaining area and does not show the hole, so it still spans the whole
    // bitmap.
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, kHeight);
    // This square lies wholly in the band, as the hole starts at 4, so the clip is one rectangle
    // again.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 4, 4), SIMPLEREGION);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 4);
    // Clips only ever shrink: the new rectangle does not meet the 4 × 4 one left over, so nothing
    // remains.
    EXPECT_EQ(IntersectClipRect(dc, 10, 10, 20, 20), NULLREGION);
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
}

TEST_F(GdiTest, BitBltCopiesWhatLiesInsideTheSourceOnly) {
    HDC source = CreateCompatibleDC(dc);
    HBITMAP picture = CreateCompatibleBitmap(source, 10, 10);
    HGDIOBJ old = SelectObject(source, picture);
    const RECT all{0, 0, 10, 10}, corner{0, 0, 5, 5};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(source, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(source, &corner, red);
    // From (2, 2) the 10 × 10 source has only 8 × 8 pixels to give, so of the 30 × 30 asked for,
    // 20 to 27 are written in each direction. The call still succeeds.
    EXPECT_TRUE(BitBlt(dc, 20, 20, 30, 30, source, 2, 2, SRCCOPY));
    EXPECT_EQ(At(20, 20), 0xFF0000u);  // source (2, 2)
    EXPECT_EQ(At(22, 22), 0xFF0000u);
    EXPECT_EQ(At(23, 23), 0xFFFFFFu);  // source (5, 5)
    EXPECT_FALSE(IsInk(28, 20));       // beyond the source's width: untouched
    EXPECT_FALSE(BitBlt(dc, 0, 0, 5, 5, source, 0, 0, 0x00EE0086));  // only SRCCOPY
    // The picture has to leave the context before it can be deleted.
    SelectObject(source, old);
    DeleteObject(picture);
    DeleteObject(red);
    DeleteDC(source);
}

TEST_F(GdiTest, MappingModesConvertBetweenLogicalAndDeviceUnits) {
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    SIZE ext{};
    // Succeeds without effect: the extents of MM_TEXT are fixed at 1.
    EXPECT_TRUE(SetWindowExtEx(dc, 10, 10, nullptr));  // ignored in MM_TEXT
    GetWindowExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 1);
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 200, 50, nullptr);
    SetWindowOrgEx(dc, 10, 20, nullptr);
    SetViewportOrgEx(dc, 5, 5, nullptr);
    POINT points[] = {{10, 20}, {60, 120}};
    // Device = (logical - window origin) × viewport extent / window extent + viewport origin. For
    // the second point x is (60 - 10) × 200 / 100 + 5 = 105 and y is (120 - 20) × 50 / 100 + 5 =
    // 55.
    EXPECT_TRUE(LPtoDP(dc, points, 2));
    EXPECT_EQ(points[0].x, 5);
    EXPECT_EQ(points[0].y, 5);
    EXPECT_EQ(points[1].x, 105);
    EXPECT_EQ(points[1].y, 55);
    // Converts the same array in place, so the original coordinates must come back.
    EXPECT_TRUE(DPtoLP(dc, points, 2));
    EXPECT_EQ(points[1].x, 60);
    EXPECT_EQ(points[1].y, 120);
    // The window extent is the divisor in the conversion, so zero is refused.
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 10, nullptr));
    // Isotropic: the viewport extent along the stretched axis shrinks to equal units.
    SetMapMode(dc, MM_ISOTROPIC);
    // The window extent goes first because the viewport extent is adjusted against it. The scales
    // asked for are 200 / 100 = 2 and 50 / 100 = 0.5; the smaller one holds for both axes, giving
    // 100 × 0.5 = 50.
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 200, 50, nullptr);
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 50);
    EXPECT_EQ(ext.cy, 50);
    // Drawing follows the mapping: a logical rectangle lands scaled.
    SetMapMode(dc, MM_ANISOTROPIC);
    // Clears the origins left from the conversions above, so only the scale of 2 acts: logical 10
    // to 20 becomes device 20 to 40, with 39 the last pixel drawn.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 2, 2, nullptr);
    const RECT r{10, 10, 20, 20};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_TRUE(IsInk(20, 20));
    EXPECT_TRUE(IsInk(39, 39));
    EXPECT_FALSE(IsInk(40, 40));
    EXPECT_EQ(SetMapMode(dc, 3), 0);  // modes of paper units are not kept
}

TEST_F(GdiTest, DeviceCapsAnswerForTheScreen) {
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    // A null context yields 0, not the screen's value.
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 0);
}

}  // namespace
}  // namespace lumeno::win32::testing
