// The tray icon record: adding it with and then without a picture, balloons, removal,
// and the cut of over-long texts, never through the middle of a surrogate pair.
#include <gtest/gtest.h>

#include <string>

#include "afx/Afx.h"
#include "notify/CTrayIcon.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::win32::DesktopControl;

constexpr UINT kCallback = 0x8192;
const std::u16string kPair = u"\U0001F600";  // one character, two UTF-16 units

class CTrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"owner", WS_POPUP, 0, 0, 10, 10,
                                   nullptr, nullptr));
    }
    void TearDown() override { desktop.Reset(); }

    lumeno::win32::ScopedVirtualClock clock;
    DesktopControl desktop;
    CWinApp app;
    CWnd owner;
    CTrayIcon icon;
};

TEST_F(CTrayIconTest, IsAddedWithoutAPictureThenGetsTheProgramIconAndGoesOnRemoval) {
    ASSERT_TRUE(icon.AddIcon(&owner, kCallback, u"루메노넷", nullptr));
    ASSERT_EQ(desktop.TrayIcons().size(), 1u);
    auto added = desktop.TrayIcons().front();
    EXPECT_EQ(added.owner, owner.GetSafeHwnd());
    EXPECT_EQ(added.id, 0u);
    EXPECT_EQ(added.callbackMessage, kCallback);
    EXPECT_EQ(added.tip, u"루메노넷");
    EXPECT_EQ(added.icon, nullptr);

    icon.SetIconImage();
    added = desktop.TrayIcons().front();
    EXPECT_EQ(added.icon, LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128)));
    EXPECT_EQ(added.tip, u"루메노넷") << "only the picture changes";

    EXPECT_FALSE(icon.AddIcon(&owner, kCallback, u"again", nullptr)) << "one icon per owner";
    icon.RemoveIcon();
    EXPECT_TRUE(desktop.TrayIcons().empty());
}

TEST_F(CTrayIconTest, ShowsBalloonsWithoutTitleOrIcon) {
    ASSERT_TRUE(icon.AddIcon(&owner, kCallback, u"tip", nullptr));
    icon.ShowBalloon(u"새 메시지");
    icon.ShowBalloon(u"");  // an empty text shows nothing
    ASSERT_EQ(desktop.Balloons().size(), 1u);
    const auto balloon = desktop.Balloons().front();
    EXPECT_EQ(balloon.text, u"새 메시지");
    EXPECT_EQ(balloon.title, u"");
    EXPECT_EQ(balloon.infoFlags, NIIF_NONE);
    EXPECT_EQ(desktop.TrayIcons().front().tip, u"tip");
}

struct CutCase {
    const char* name;
    std::u16string text;
    std::u16string tip;      // what the tip shows
    std::u16string balloon;  // what the balloon shows
};

std::u16string Repeat(std::size_t n, char16_t c = u'가') { return std::u16string(n, c); }

class TextCut : public CTrayIconTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TextCut, KeepsWhatFitsAndNoHalfCharacter) {
    const CutCase& c = GetParam();
    ASSERT_TRUE(icon.AddIcon(&owner, kCallback, c.text, nullptr));
    icon.ShowBalloon(c.text);
    EXPECT_EQ(desktop.TrayIcons().front().tip, c.tip);
    ASSERT_EQ(desktop.Balloons().size(), 1u);
    EXPECT_EQ(desktop.Balloons().front().text, c.balloon);
}

INSTANTIATE_TEST_SUITE_P(
    CTrayIcon, TextCut,
    ::testing::Values(CutCase{"Short", u"루메노넷", u"루메노넷", u"루메노넷"},
                      CutCase{"ExactlyFull", Repeat(255), Repeat(127), Repeat(255)},
                      CutCase{"Longer", Repeat(300), Repeat(127), Repeat(255)},
                      // The pair would be split at 127 (and at 255): it goes whole.
                      CutCase{"PairAcrossTheTipsEnd", Repeat(126) + kPair + Repeat(200),
                              Repeat(126), Repeat(126) + kPair + Repeat(127)},
                      CutCase{"PairAcrossTheBalloonsEnd", Repeat(254) + kPair, Repeat(127),
                              Repeat(254)},
                      // A pair that ends exactly at the limit stays.
                      CutCase{"PairEndingAtTheLimit", Repeat(125) + kPair + u"x",
                              Repeat(125) + kPair, Repeat(125) + kPair + u"x"},
                      // A lone high surrogate before the cut is not a pair: it is kept as it was.
                      CutCase{"LoneSurrogateAtTheEnd", Repeat(126) + u"\xD83D" + u"xx",
                              Repeat(126) + u"\xD83D", Repeat(126) + u"\xD83D" + u"xx"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
