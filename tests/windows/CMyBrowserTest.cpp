// The popup browser window on the scripted engine and the virtual clock: its defaults and
// start address, its entry on the 100 ms start, its page's commands (a table), the side
// window of kind 2, the CHAT geometry it shares with chat rooms, and its end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "ChatWindowFixture.h"
#include "app/UserMessages.h"
#include "app/UserProfile.h"
#include "cef/scripted/ScriptedPage.h"
#include "packet/PacketText.h"
#include "win32/Windows.h"
#include "windows/CMyBrowser.h"

namespace lumeno::testing {
namespace {

using cef::scripted::PageAction;
using cef::scripted::ScriptedBrowser;
using cef::scripted::ScriptValue;
using ::testing::IsEmpty;

// 220 × 180 in the bottom-right corner of the 1920 × 1040 work area.
constexpr RECT kCorner{1700, 860, 1920, 1040};

class CMyBrowserTest : public ChatWindowFixture {
protected:
    // A popup browser window made from the CMD 22 packet with `fields` and shown, as the
    // controller does. It owns itself; the test keeps its window.
    HWND OpenPopup(const std::u16string& fields) {
        auto* popup = new CMyBrowser;
        const PacketText packet(Command(22, fields));
        // The packet lives only until OpenPopup returns, so the popup must have read what it needs
        // from it by then.
        if (!popup->CreateFromPacket(&packet, CWnd::GetDesktopWindow())) return nullptr;
        popup->ShowWindow(SW_SHOW);
        return popup->GetSafeHwnd();
    }
    // The popup after its start, its page loaded.
    HWND Started(const std::u16string& fields) {
        // CLOSESEC is given here in place of the default close after three seconds, so that the
        // tests built on this start don't meet that timer.
        HWND popup = OpenPopup(u"<CLOSESEC>0</CLOSESEC>" + fields);
        // The browser appears on the 100 ms start timer; the other 50 ms let its page load. The
        // fade isn't over by then, since its ten steps need another second, but a fading popup
        // already has its final rectangle.
        desktop.AdvanceBy(150);
        return popup;
    }
    // Calls the page's native jsPacket with the packet text and an empty callback, then runs 50 ms
    // of virtual time so that the call travels from the page to the window. The window may be gone
    // on return if the packet closes it.
    void PageOf(HWND popup, std::u16string packet) {
        BrowserIn(popup)->Run(PageAction::CallNative(
            u"jsPacket", {ScriptValue::String(std::move(packet)), ScriptValue::Function()}));
        desktop.AdvanceBy(50);
    }
    // Takes the first navigation, so what the page does later can't change the answer. Without a
    // browser or a navigation it gives an empty string, which fails a comparison instead of
    // dereferencing null.
    std::u16string Address(HWND popup) const {
        auto browser = BrowserIn(popup);
        return browser && !browser->Navigations().empty() ? browser->Navigations()[0].url
                                                          : std::u16string();
    }
    // The fallback of -1s can't be mistaken for a place a test expects, so a place that was never
    // saved fails the comparison.
    UserProfile::Placement SavedRoomPlace() const {
        return UserProfile(*winApp).WindowPlacement(UserProfile::PlacedWindow::ChatRoom,
                                                    {-1, -1, -1, -1});
    }
};

TEST_F(CMyBrowserTest, ACmd22WithOnlyItsCommandFadesInInTheCornerWithSoundAndClosesAfter3s) {
    HWND popup = OpenPopup(u"");
    ASSERT_NE(popup, nullptr);
    const auto info = desktop.Info(popup);
    EXPECT_EQ(info->className, u"VAMOROBROWSER");
    EXPECT_EQ(info->text, u"");
    // Masks out WS_VISIBLE, which ShowWindow sets, and WS_CLIPSIBLINGS, which Windows adds to
    // top-level windows, to compare just the styles asked for at creation.
    EXPECT_EQ(info->style & ~(WS_VISIBLE | WS_CLIPSIBLINGS), WS_POPUP | WS_SYSMENU);
    EXPECT_EQ(info->exStyle & (WS_EX_NOACTIVATE | WS_EX_LAYERED), WS_EX_NOACTIVATE | WS_EX_LAYERED);
    EXPECT_EQ(info->rect, kCorner);

    // The steps of 99 ms and 1 ms pin the start to 100 ms: no browser and no sound before that
    // tick, the sound and the first alpha on it.
    desktop.AdvanceBy(99);
    EXPECT_EQ(BrowserIn(popup), nullptr) << "nothing before the start timer";
    EXPECT_THAT(desktop.Sounds(), IsEmpty());
    desktop.AdvanceBy(1);
    EXPECT_EQ(desktop.Info(popup)->alpha, 51);
    ASSERT_EQ(desktop.Sounds().size(), 1u);
    EXPECT_EQ(desktop.Sounds()[0].name, u"#313");
    EXPECT_EQ(desktop.Sounds()[0].flags, SND_RESOURCE | SND_ASYNC);
    desktop.RunUntilIdle();
    EXPECT_EQ(Address(popup), u"http://127.0.0.1/login");
    EXPECT_NE(desktop.ActiveWindow(), popup) << "never brings itself forward";

    // One step every 100 ms, the same fade as the notification popup.
    std::vector<int> alphas;
    for (int step = 0; step < 10; ++step) {
        desktop.AdvanceBy(100);
        alphas.push_back(desktop.Info(popup)->alpha);
    }
    // Tenths of 255 rounded down, but held to at least 51: the first step's single tenth would be
    // 25 and shows 51, two tenths are 51, three are 76 (from 76.5) and ten are 255.
    EXPECT_EQ(alphas, (std::vector<int>{51, 51, 76, 102, 127, 153, 178, 204, 229, 255}));
    EXPECT_EQ(WindowRect(popup), kCorner);
    // The browser lies over the whole client area.
    RECT browser{};
    GetWindowRect(BrowserIn(popup)->GetHost()->GetWindowHandle(), &browser);
    EXPECT_EQ(browser, kCorner);

    // The close timer runs from the last fade step, not from creation: 100 ms to the start, 1000
    // ms of fade and 3000 ms of waiting put the end at 4100 ms.
    desktop.AdvanceBy(2999);
    EXPECT_TRUE(IsWindow(popup));
    desktop.AdvanceBy(1);
    desktop.RunUntilIdle();
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(CMyBrowserTest, AClickNeverActivatesItNorGivesItsPageTheKeyboard) {
    HWND popup = Started(u"<XX>300</XX><YY>200</YY>");
    const HWND before = desktop.ActiveWindow();
    const HWND focus = desktop.FocusWindow();
    desktop.Click(win32::MouseButton::Left, {310, 210});
    desktop.RunUntilIdle();
    EXPECT_NE(desktop.ActiveWindow(), popup);
    EXPECT_EQ(desktop.ActiveWindow(), before);
    EXPECT_EQ(desktop.FocusWindow(), focus);
    EXPECT_FALSE(BrowserIn(popup)->PageFocused());
}

TEST_F(CMyBrowserTest, ASlideAndNoStepsAtAll) {
    HWND up = OpenPopup(u"<ANIM>2</ANIM><ANIM_TIME>4</ANIM_TIME><CLOSESEC>0</CLOSESEC>");
    EXPECT_EQ(WindowRect(up), (RECT{1700, 1040, 1920, 1220})) << "made one height below";
    std::vector<LONG> tops;
    // The first 100 ms only start the slide. The loop reads before it advances, so its first value
    // is the start position 1040, and each later one is 180 / 4 = 45 pixels higher.
    desktop.AdvanceBy(100);
    for (int step = 0; step <= 4; ++step) {
        tops.push_back(WindowRect(up).top);
        desktop.AdvanceBy(100);
    }
    EXPECT_EQ(tops, (std::vector<LONG>{1040, 995, 950, 905, 860}));

    // With zero steps the popup still waits for its start outside the work area, at 1700 + 220 =
    // 1920, and the next tick puts it straight into place. The slide ends at full opacity.
    HWND now = OpenPopup(u"<ANIM>3</ANIM><ANIM_TIME>0</ANIM_TIME><CLOSESEC>0</CLOSESEC>");
    desktop.AdvanceBy(100);
    EXPECT_EQ(WindowRect(now).left, 1920) << "right of its place";
    desktop.AdvanceBy(100);
    EXPECT_EQ(WindowRect(now), kCorner) << "in place at the first step";
    EXPECT_EQ(desktop.Info(now)->alpha, 255);
}

TEST_F(CMyBrowserTest, TheSoundOnlyForOnExactly) {
    for (const auto& [fields, plays] :
         std::vector<std::pair<std::u16string, bool>>{{u"", true},
                                                      {u"<SOUND>ON</SOUND>", true},
                                                      {u"<SOUND>OFF</SOUND>", false},
                                                      {u"<SOUND>On</SOUND>", false}}) {
        // The sound list keeps growing over the rows, so each row counts only what was added since
        // its own start. "On" plays nothing because the value is compared with its case.
        const std::size_t before = desktop.Sounds().size();
        OpenPopup(fields);
        desktop.AdvanceBy(100);
        EXPECT_EQ(desktop.Sounds().size() - before, plays ? 1u : 0u);
    }
}

struct AddressCase {
    const char* name;
    std::u16string fields;
    std::u16string address;
};

class StartAddressTest : public CMyBrowserTest,
                         public ::testing::WithParamInterface<AddressCase> {};

// An http or https address is used as it stands; other text is appended to the login address. So
// "?next=room" becomes the login page's query, and an empty or missing URL adds nothing and leaves
// the plain login page.
TEST_P(StartAddressTest, TheLoginPageUnlessTheAddressIsAWebAddress) {
    HWND popup = Started(GetParam().fields);
    EXPECT_EQ(Address(popup), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, StartAddressTest,
    ::testing::Values(
        AddressCase{"None", u"", u"http://127.0.0.1/login"},
        AddressCase{"Empty", u"<URL></URL>", u"http://127.0.0.1/login"},
        AddressCase{"WebAddress", u"<URL>http://127.0.0.1/pop?id=3</URL>",
                    u"http://127.0.0.1/pop?id=3"},
        AddressCase{"SecureAddress", u"<URL>https://127.0.0.1/a</URL>", u"https://127.0.0.1/a"},
        // Anything else follows the login page's address.
        AddressCase{"Relative", u"<URL>?next=room</URL>", u"http://127.0.0.1/login?next=room"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a page's command did, seen from outside the window.
struct Outcome {
    HWND window;
    std::optional<win32::WindowInfo> info;  // none when the window is gone
    std::vector<RecordingController::Packet> packets;
};

struct CommandCase {
    const char* name;
    std::u16string packet;
    std::function<void(const Outcome&, win32::DesktopControl&)> expect;
};

class PopupCommandTest : public CMyBrowserTest,
                         public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PopupCommandTest, ThePagesCommandActsOnItsWindow) {
    HWND popup = Started(u"<XX>300</XX><YY>200</YY>");
    const std::size_t windows = desktop.Windows().size();
    PageOf(popup, GetParam().packet);
    desktop.RunUntilIdle();
    Outcome outcome{popup, desktop.Info(popup), controller.packets};
    GetParam().expect(outcome, desktop);
    // A closed popup lowers the window count by itself, so the comparison holds only while the
    // popup lives.
    if (IsWindow(popup)) {
        EXPECT_EQ(desktop.Windows().size(), windows) << "no window opened";
    }
}

// Looks where a command could leave a trace: the controller, the window's place and state, and the
// shell launches. The rectangle is the start position plus 220 × 180. The ASSERT returns before
// `info` is dereferenced for a closed window.
void NothingDone(const Outcome& o, win32::DesktopControl& d) {
    EXPECT_THAT(o.packets, IsEmpty());
    ASSERT_TRUE(o.info);
    EXPECT_EQ(o.info->rect, (RECT{300, 200, 520, 380}));
    EXPECT_FALSE(o.info->minimized);
    EXPECT_THAT(d.ShellExecutes(), IsEmpty());
}
// Captures by value, because the returned lambda is kept in the parameter table and runs after
// this call's arguments are gone.
auto ToController(LPARAM route, std::u16string text) {
    return [route, text](const Outcome& o, win32::DesktopControl&) {
        ASSERT_EQ(o.packets.size(), 1u);
        EXPECT_EQ(o.packets[0].text, text);
        EXPECT_EQ(o.packets[0].route, route);
    };
}

// The rows follow the routing. The popup looks at packets of GBN 9000 itself: some commands act on
// the window, some are dropped, and others, or a packet without a command, go to the controller
// with route 0. A different GBN, or none, is passed on unchanged with route 2, even when it
// carries a CMD of 1.
INSTANTIATE_TEST_SUITE_P(
    Commands, PopupCommandTest,
    ::testing::Values(
        CommandCase{"CloseCloses", Command(1),
                    [](const Outcome& o, win32::DesktopControl&) {
                        EXPECT_FALSE(IsWindow(o.window));
                        EXPECT_THAT(o.packets, IsEmpty());
                    }},
        CommandCase{
            "Minimise", Command(2),
            [](const Outcome& o, win32::DesktopControl&) { EXPECT_TRUE(o.info->minimized); }},
        CommandCase{"Maximise", Command(3),
                    [](const Outcome& o, win32::DesktopControl&) {
                        EXPECT_TRUE(o.info->maximized);
                        // Maximising is an exception to the popup's habit of not activating: it
                        // comes to the foreground.
                        EXPECT_EQ(GetForegroundWindow(), o.window);
                    }},
        CommandCase{"Flash", Command(24),
                    [](const Outcome& o, win32::DesktopControl& d) {
                        ASSERT_EQ(d.Flashes().size(), 1u);
                        EXPECT_EQ(d.Flashes()[0].hwnd, o.window);
                        EXPECT_TRUE(d.Flashes()[0].invert);
                    }},
        CommandCase{"WebAddressInTheUsersBrowser", Command(23, u"<URL>http://news.example/a</URL>"),
                    [](const Outcome&, win32::DesktopControl& d) {
                        ASSERT_EQ(d.ShellExecutes().size(), 1u);
                        EXPECT_EQ(d.ShellExecutes()[0].verb, u"open");
                        EXPECT_EQ(d.ShellExecutes()[0].file, u"http://news.example/a");
                        EXPECT_EQ(d.ShellExecutes()[0].show, SW_SHOWNORMAL);
                    }},
        CommandCase{"OtherAddressNowhere", Command(23, u"<URL>file:///etc/passwd</URL>"),
                    NothingDone},
        CommandCase{"EmptyAddressNowhere", Command(23), NothingDone},
        CommandCase{"RunOrUpdateIsNotForPopups", Command(6, u"<EXEFILE>a.exe</EXEFILE>"),
                    NothingDone},
        CommandCase{"OpacityIsNotForPopups", Command(21, u"<V>50</V>"), NothingDone},
        // A popup's own page opens no further popup.
        CommandCase{"PopupFromAPopupOpensNothing", Command(22, u"<URL>http://x/</URL>"),
                    NothingDone},
        CommandCase{"RoomsCloseIsNotForPopups", Command(25), NothingDone},
        CommandCase{"BalloonGoesToTheController", Command(26, u"<MSG>a</MSG>"),
                    ToController(0, Command(26, u"<MSG>a</MSG>"))},
        CommandCase{"NoCommandGoesToTheController", u"<PKT><GBN>9000</GBN></PKT>",
                    ToController(0, u"<PKT><GBN>9000</GBN></PKT>")},
        CommandCase{"SideWindowOfAnotherKindGoesToTheController", Command(20, u"<URL>s</URL>"),
                    ToController(0, Command(20, u"<URL>s</URL>"))},
        CommandCase{"OtherKindsGoToTheService", u"<PKT><GBN>3000</GBN><MSG>a</MSG></PKT>",
                    ToController(2, u"<PKT><GBN>3000</GBN><MSG>a</MSG></PKT>")},
        CommandCase{"NoKindGoesToTheService", u"<PKT><CMD>1</CMD></PKT>",
                    ToController(2, u"<PKT><CMD>1</CMD></PKT>")}),
    [](const auto& info) { return std::string(info.param.name); });

// Command 3 is a toggle: it maximises a normal window and restores a maximised or minimised one,
// so sending it twice ends at the starting rectangle.
TEST_F(CMyBrowserTest, Command3RestoresAMaximisedOrMinimisedWindow) {
    HWND popup = Started(u"<XX>300</XX><YY>200</YY>");
    PageOf(popup, Command(3));
    PageOf(popup, Command(3));
    EXPECT_FALSE(desktop.Info(popup)->maximized);
    EXPECT_EQ(WindowRect(popup), (RECT{300, 200, 520, 380}));
    PageOf(popup, Command(2));
    PageOf(popup, Command(3));
    EXPECT_FALSE(desktop.Info(popup)->minimized);
    // Brought to the foreground, it hands the keyboard to its page.
    EXPECT_EQ(desktop.ActiveWindow(), popup);
    EXPECT_TRUE(BrowserIn(popup)->PageFocused());
}

TEST_F(CMyBrowserTest, DragCommandsMoveTheWindowWithTheMouse) {
    HWND popup = Started(u"<XX>300</XX><YY>200</YY>");
    // The point lies inside the popup, and the button goes down before the command arrives,
    // because the drag follows the mouse until the release.
    desktop.MoveMouse(POINT{400, 300});
    desktop.Press(win32::MouseButton::Left);
    desktop.RunUntilIdle();
    BrowserIn(popup)->Run(PageAction::CallNative(u"jsPacket", {ScriptValue::String(Command(10))}));
    desktop.MoveMouse(POINT{370, 280}, 100);
    desktop.Release(win32::MouseButton::Left, 10);
    desktop.AdvanceBy(300);
    // The mouse went from (400, 300) to (370, 280), so the window shifts by (-30, -20) and keeps
    // its size. The null capture window then shows that the drag let go of the mouse.
    EXPECT_EQ(WindowRect(popup), (RECT{270, 180, 490, 360}));
    EXPECT_EQ(desktop.CaptureWindow(), nullptr);
}

TEST_F(CMyBrowserTest, ARoomPopupAtTheRightEdgeMakesRoomForItsSideWindow) {
    HWND popup = Started(u"<TP>2</TP>");
    ASSERT_EQ(WindowRect(popup), kCorner);
    SetWindowTextW(popup, u"급등주");  // as the page's title sets it
    PageOf(popup, Command(20, u"<URL>side</URL><TP>4</TP>"));
    // The side window takes the room's size and stands one pixel to its right, so it needs 220 + 1
    // pixels. The room moves from 1700 to 1479 and ends at 1699, and the side window fits between
    // 1700 and 1920.
    EXPECT_EQ(WindowRect(popup), (RECT{1479, 860, 1699, 1040})) << "221 pixels to the left";
    ASSERT_EQ(controller.packets.size(), 1u);
    // The route carries the room's handle here, where the packets a popup merely forwards carry 0
    // or 2.
    EXPECT_EQ(controller.packets[0].route, reinterpret_cast<LPARAM>(popup));
    const PacketText side(controller.packets[0].text);
    EXPECT_EQ(side.GetValue(u"DLGTIT"), u"급등주,s");
    EXPECT_EQ(side.GetNumber(u"XX", 0), 1700) << "one pixel right of the room";
    EXPECT_EQ(side.GetNumber(u"YY", 0), 860);
    EXPECT_EQ(side.GetNumber(u"WW", 0), 220);
    EXPECT_EQ(side.GetNumber(u"HH", 0), 180);
    EXPECT_EQ(side.GetValue(u"URL"), u"side");
}

TEST_F(CMyBrowserTest, ARoomPopupWithSpaceBesideItStaysWhereItIs) {
    HWND popup = Started(u"<TP>2</TP><XX>100</XX><YY>50</YY>");
    // A room needs no TP in the command to get a side window. Starting at 320 + 1 = 321, it would
    // end at 541, well inside the work area, so the room isn't moved.
    PageOf(popup, Command(20));
    EXPECT_EQ(WindowRect(popup), (RECT{100, 50, 320, 230}));
    ASSERT_EQ(controller.packets.size(), 1u);
    EXPECT_EQ(PacketText(controller.packets[0].text).GetNumber(u"XX", 0), 321);
}

TEST_F(CMyBrowserTest, ARoomsPlaceIsKeptForTheNextRoomPopupAndChatRoom) {
    HWND first = Started(u"<TP>2</TP><XX>10</XX><YY>20</YY>");
    PostMessageW(first, WM_CLOSE, 0, 0);
    desktop.RunUntilIdle();
    ASSERT_FALSE(IsWindow(first));
    // A Placement holds left, top, width and height, unlike a RECT, which holds right and bottom.
    EXPECT_EQ(SavedRoomPlace(), (UserProfile::Placement{10, 20, 220, 180}));

    // Without XX and YY a room popup takes the saved place instead of the corner. The chat room
    // opened next uses the same entry, size included.
    HWND next = Started(u"<TP>2</TP>");
    EXPECT_EQ(WindowRect(next), (RECT{10, 20, 230, 200}));
    CMyBrowserFrame* room = Open(u"<TP>2</TP>");
    ASSERT_TRUE(room);
    EXPECT_EQ(WindowRect(*room), (RECT{10, 20, 230, 200}));

    // Closed while minimised: the place stays as it was.
    HWND moved = Started(u"<TP>2</TP><WW>300</WW>");
    MoveWindow(moved, 500, 400, 300, 180, TRUE);
    ShowWindow(moved, SW_MINIMIZE);
    PostMessageW(moved, WM_CLOSE, 0, 0);
    desktop.RunUntilIdle();
    EXPECT_EQ(SavedRoomPlace(), (UserProfile::Placement{10, 20, 220, 180}));

    // Other kinds keep nothing.
    HWND plain = Started(u"<XX>700</XX><YY>300</YY>");
    PostMessageW(plain, WM_CLOSE, 0, 0);
    desktop.RunUntilIdle();
    EXPECT_EQ(SavedRoomPlace(), (UserProfile::Placement{10, 20, 220, 180}));
}

TEST_F(CMyBrowserTest, WithoutAPacketItIsATradingPageKindPopup) {
    auto* popup = new CMyBrowser;
    ASSERT_TRUE(popup->CreateFromPacket(nullptr, CWnd::GetDesktopWindow()));
    EXPECT_EQ(popup->GetKind(), 5);
    EXPECT_EQ(popup->FinalRect(), kCorner);
    // The popup owns itself, so the test doesn't delete it, and the pointer must not be used after
    // this call.
    popup->DestroyWindow();
}

TEST_F(CMyBrowserTest, OnlyPacketsAndBrowsersTheEngineHandedOverAreTaken) {
    HWND popup = Started(u"");
    ASSERT_NE(popup, nullptr);
    auto* window = static_cast<CMyBrowser*>(CWnd::FromHandlePermanent(popup));
    // Holding a reference keeps this browser alive, so its address can't be reused and the pointer
    // comparison below really means the same object.
    const CefRefPtr<CefBrowser> engines = window->Browser();
    ASSERT_TRUE(engines);
    // As anyone on the desktop can: a packet's address the engine's client never posted,
    // and a browser announced by a post or by a send nobody lends it for.
    PacketText stranger(Command(26, u"<MSG>a</MSG>"));
    // The packet is well formed and command 26 is one the popup forwards, so an empty packet list
    // shows that the message was refused, not that its content was ignored.
    PostMessageW(popup, UWM_PACKET, reinterpret_cast<WPARAM>(&stranger), 0);
    PostMessageW(popup, UWM_BROWSER_CREATED, 7, 0x414141414141);
    desktop.AdvanceBy(50);
    SendMessageW(popup, UWM_BROWSER_CREATED, 7, 0x414141414141);
    EXPECT_THAT(controller.packets, IsEmpty());
    EXPECT_EQ(window->Browser().get(), engines.get()) << "the window keeps the engine's browser";

    PageOf(popup, Command(26, u"<MSG>a</MSG>"));
    EXPECT_EQ(controller.packets.size(), 1u) << "what the engine posts is taken";
}

}  // namespace
}  // namespace lumeno::testing
