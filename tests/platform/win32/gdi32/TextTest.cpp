#include <algorithm>
#include <string>

#include "GdiFixture.h"
#include "win32/gdi32/PngCodec.h"

namespace lumeno::win32::testing {
namespace {

class TextTest : public GdiTest {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        SelectObject(dc, Font(12));
        SetBkMode(dc, TRANSPARENT);
    }
    void TearDown() override {
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        for (HFONT f : fonts) DeleteObject(f);
        GdiTest::TearDown();
    }
    RECT Draw(const std::u16string& text, RECT r, UINT format) {
        Clear();
        DrawTextW(dc, text.c_str(), -1, &r, format);
        return InkBounds();
    }
    int InkRows(const RECT& area) const {
        int rows = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            bool any = false;
            for (int x = area.left; x < area.right && !any; ++x) any = IsInk(x, y);
            rows += any ? 1 : 0;
        }
        return rows;
    }
};

TEST_F(TextTest, EndEllipsisKeepsALongLineInsideItsRectangle) {
    const std::u16string title = u"삼성전자 매수 신호가 나왔습니다 지금 확인하세요";
    const RECT box{30, 3, 120, 29};
    const RECT clipped = Draw(title, box, DT_SINGLELINE | DT_VCENTER);
    const auto plain = Pixels();
    const RECT cut = Draw(title, box, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    // Without the ellipsis the text runs to the edge and is clipped there; with it the
    // last glyphs give way to "…", which ends inside the rectangle.
    EXPECT_GE(clipped.right, box.right - 2);
    EXPECT_LE(cut.right, box.right);
    EXPECT_LT(cut.right, clipped.right);
    EXPECT_GE(cut.left, box.left);
    EXPECT_NE(Pixels(), plain);
    // A short text is not cut: it draws as without the flag.
    const RECT shortPlain = Draw(u"알림", box, DT_SINGLELINE);
    EXPECT_EQ(Draw(u"알림", box, DT_SINGLELINE | DT_END_ELLIPSIS).right, shortPlain.right);
}

TEST_F(TextTest, WordBreakWrapsIntoMoreLinesAndNoneLandsBelowTheRectangle) {
    const std::u16string message =
        u"코스피 지수가 2,500선을 회복했습니다. 외국인 순매수가 이어지며 반도체 업종이 강세를 "
        u"보이고 있습니다. 자세한 내용은 채팅방에서 확인하세요. 오늘의 시황을 정리했습니다.";
    const RECT box{10, 40, 210, 110};
    const RECT oneLine = Draw(message, box, DT_SINGLELINE);
    const RECT wrapped = Draw(message, box, DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING);
    EXPECT_GT(wrapped.bottom - wrapped.top, 2 * (oneLine.bottom - oneLine.top));
    EXPECT_LE(wrapped.right, box.right);
    EXPECT_LE(wrapped.bottom, box.bottom);  // clipped at the bottom
    // With the end ellipsis the last line that fits is cut: nothing below, and no line
    // drawn only in part (the rows under the last full line stay empty).
    const RECT popup =
        Draw(message, box, DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_END_ELLIPSIS);
    EXPECT_LE(popup.bottom, box.bottom);
    EXPECT_LT(popup.bottom, wrapped.bottom);
    // Unclipped text runs on below the rectangle: the bottom is the rectangle's doing.
    EXPECT_GT(Draw(message, box, DT_WORDBREAK | DT_NOCLIP).bottom, box.bottom);
}

TEST_F(TextTest, HangulIsDrawnAsGlyphsNotBoxes) {
    const RECT box{0, 0, 60, 30};
    // A face without Hangul would draw the same box for every syllable.
    std::vector<std::vector<std::uint32_t>> pictures;
    for (const char16_t* syllable : {u"가", u"나", u"뷁", u"\uE000"}) {
        Draw(syllable, box, DT_SINGLELINE);
        pictures.push_back(Pixels());
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        for (std::size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]);
    }
    // The Windows faces the program names all find a face with Hangul.
    for (const char16_t* face : {u"Malgun Gothic", u"굴림", u"Segoe UI"}) {
        SelectObject(dc, Font(12, face));
        Draw(u"가", box, DT_SINGLELINE);
        EXPECT_EQ(Pixels(), pictures[0]);
    }
}

TEST_F(TextTest, PrefixesUnderlineUnlessNoPrefix) {
    RECT measure{0, 0, 200, 40};
    RECT doubled = measure, single = measure;
    DrawTextW(dc, u"&&", -1, &doubled, DT_SINGLELINE | DT_CALCRECT);
    DrawTextW(dc, u"&", -1, &single, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(doubled.right, single.right);  // "&&" is one "&"
    const RECT box{10, 10, 100, 40};
    const RECT plain = Draw(u"X", box, DT_SINGLELINE);
    const RECT underlined = Draw(u"&X", box, DT_SINGLELINE);
    EXPECT_GT(underlined.bottom, plain.bottom);  // the underline below the X
    EXPECT_GT(Draw(u"&X", box, DT_SINGLELINE | DT_NOPREFIX).right, plain.right);
}

TEST_F(TextTest, VerticalCentringAndCalcRect) {
    const RECT box{0, 0, 200, 100};
    const RECT top = Draw(u"가운데", box, DT_SINGLELINE);
    const RECT centred = Draw(u"가운데", box, DT_SINGLELINE | DT_VCENTER);
    EXPECT_GT(centred.top, top.top + 30);
    EXPECT_NEAR((centred.top + centred.bottom) / 2, 50, 4);
    // DT_VCENTER needs DT_SINGLELINE (the tip window's text stays at the top).
    EXPECT_EQ(Draw(u"가운데", box, DT_VCENTER).top, top.top);
    RECT calc{5, 5, 5, 5};
    EXPECT_GT(DrawTextW(dc, u"가운데", -1, &calc, DT_SINGLELINE | DT_CALCRECT), 0);
    EXPECT_GT(calc.right, 5 + 20);
    EXPECT_GT(calc.bottom, 5 + 10);
    SIZE extent{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"가운데", 3, &extent));
    EXPECT_EQ(extent.cx, calc.right - calc.left);
    Clear();
    DrawTextW(dc, u"가운데", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(InkBounds().right, 0);  // measured, not drawn
}

TEST_F(TextTest, OpaqueModeFillsBehindTheTextWithTheBackgroundColour) {
    SetBkMode(dc, OPAQUE);
    EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 255)), RGB(255, 255, 255));
    SetTextColor(dc, RGB(255, 255, 255));
    Draw(u"..", {20, 20, 200, 60}, DT_SINGLELINE);
    EXPECT_EQ(At(21, 21), 0x0000FFu);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
}

TEST(PngCodec, RoundTripsAndRefusesWhatIsNoPicture) {
    Bitmap picture{3, 2, {0x010203, 0xFFFFFF, 0x000000, 0x808080, 0xFF0000, 0x00FF00}};
    const std::string png = EncodePng(picture);
    ASSERT_FALSE(png.empty());
    const auto back = DecodePng(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, picture.pixels);
    EXPECT_FALSE(DecodePng(""));
    EXPECT_FALSE(DecodePng(png.substr(0, 30)));
    std::string huge = png;
    huge[16] = 0x7F;  // width far beyond the bound
    EXPECT_FALSE(DecodePng(huge));
}

}  // namespace
}  // namespace lumeno::win32::testing
