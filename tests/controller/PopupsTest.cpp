// The controller's popups: a service alert becomes a topmost notification popup with the
// user's alarm defaults (none while the alarm is off), another program's alert one at the
// top of the ordinary windows as it came, a click on the popup's message opens the room's
// window on the room's page, and a page's CMD 22 opens a popup browser window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "app/UserMessages.h"
#include "win32/Windows.h"

namespace {

using lumeno::controller::testing::ControllerFixture;
using lumeno::win32::MouseButton;

class PopupsTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        Start();
        ASSERT_NE(MainChatWindow(), nullptr);
    }
    // The windows of the popups' class, front first.
    std::vector<lumeno::win32::WindowInfo> Popups() const {
        std::vector<lumeno::win32::WindowInfo> found;
        for (const auto& info : desktop.Windows()) {
            if (info.className == u"VAMOROBROWSER") found.push_back(info);
        }
        return found;
    }
    void SendCopyData(const std::string& text) {
        COPYDATASTRUCT data{COPYDATA_PACKET, static_cast<DWORD>(text.size() + 1),
                            const_cast<char*>(text.c_str())};
        SendMessageW(controller, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    // The first top-level window that is not in the topmost band.
    HWND FirstOrdinaryWindow() const {
        for (HWND window : desktop.ZOrder()) {
            if (!desktop.Info(window)->topmost) return window;
        }
        return nullptr;
    }
};

const std::u16string kAlert =
    u"<PKT><GBN>2005</GBN><ROOMNO>1234</ROOMNO><ROOMNM>급등주</ROOMNM><NMSG>매수</NMSG></PKT>";

TEST_F(PopupsTest, AServiceAlertIsATopmostPopupClosingAfterTheUsersSeconds) {
    Dispatch(kAlert, 1);
    auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(popups[0].topmost);
    EXPECT_TRUE(popups[0].visible);
    EXPECT_NE(desktop.ActiveWindow(), popups[0].handle) << "shown without activation";
    const HWND popup = popups[0].handle;
    // The user's default of 20 seconds, after the entry's 10 + 1000 ms.
    desktop.AdvanceBy(1010 + 20000 - 1);
    EXPECT_TRUE(IsWindow(popup));
    desktop.AdvanceBy(1);
    desktop.RunUntilIdle();
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(PopupsTest, ASlidingAlertStaysInTheTopmostBand) {
    Dispatch(u"<PKT><GBN>2005</GBN><ANIM>3</ANIM></PKT>", 1);
    desktop.AdvanceBy(1100);
    auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(popups[0].topmost) << "every move of the entry keeps it in its band";
    EXPECT_EQ(desktop.ZOrder().front(), popups[0].handle);
}

TEST_F(PopupsTest, WithTheAlarmOffAServiceAlertRaisesNoPopup) {
    Dispatch(u"<PKT><GBN>9000</GBN><CMD>30</CMD><ALARM>OFF</ALARM></PKT>");
    Dispatch(kAlert, 1);
    desktop.AdvanceBy(100);
    EXPECT_TRUE(Popups().empty());
    // Other routes never raise one.
    Dispatch(kAlert, 0);
    Dispatch(kAlert, 2);
    EXPECT_TRUE(Popups().empty());
}

TEST_F(PopupsTest, AnotherProgramsAlertIsShownAsItCameOnTopOfTheOrdinaryWindows) {
    Dispatch(
        u"<PKT><GBN>9000</GBN><CMD>30</CMD><ALARM>OFF</ALARM><CLOSESEC>60</CLOSESEC>"
        u"</PKT>");
    SendCopyData("<PKT><GBN>2005</GBN><NMSG>from elsewhere</NMSG></PKT>");
    auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u) << "the alarm setting is not asked";
    EXPECT_FALSE(popups[0].topmost);
    EXPECT_EQ(FirstOrdinaryWindow(), popups[0].handle);
    // No alarm defaults: the popup's own 3 seconds.
    desktop.AdvanceBy(1010 + 3000);
    desktop.RunUntilIdle();
    EXPECT_FALSE(IsWindow(popups[0].handle));
}

TEST_F(PopupsTest, AClickOnThePopupsMessageOpensTheRoomOnItsPage) {
    Dispatch(kAlert, 1);
    desktop.AdvanceBy(1100);
    auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    const RECT r = popups[0].rect;
    desktop.Click(MouseButton::Left, {r.left + 100, r.top + 80});
    desktop.AdvanceBy(200);

    CMyBrowserFrame* room = nullptr;
    for (const auto& entry : frame->ChatWindows()) {
        if (IsWindow(entry.hWnd) && Title(entry.hWnd) == u"급등주") room = entry.window;
    }
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetKind(), CMyBrowserFrame::kChatRoom);
    auto page = BrowserOf(room);
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->Navigations().empty());
    EXPECT_EQ(page->Navigations()[0].url, u"http://127.0.0.1/chat?seq=1234");
    EXPECT_TRUE(IsWindow(popups[0].handle)) << "the popup stays";
}

TEST_F(PopupsTest, APagesCmd22OpensAPopupBrowserWindow) {
    Dispatch(
        u"<PKT><GBN>9000</GBN><CMD>22</CMD><URL>http://127.0.0.1/pop</URL>"
        u"<DLGTIT>알림창</DLGTIT></PKT>");
    auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(popups[0].visible);
    EXPECT_EQ(popups[0].text, u"알림창");
    EXPECT_EQ(popups[0].rect.right - popups[0].rect.left, 220);
    EXPECT_EQ(popups[0].rect.bottom - popups[0].rect.top, 180);
    EXPECT_TRUE(popups[0].exStyle & WS_EX_NOACTIVATE);
    desktop.AdvanceBy(200);
    auto browser = BrowserOf(CWnd::FromHandle(popups[0].handle));
    ASSERT_TRUE(browser);
    ASSERT_FALSE(browser->Navigations().empty());
    EXPECT_EQ(browser->Navigations()[0].url, u"http://127.0.0.1/pop");
}

}  // namespace
