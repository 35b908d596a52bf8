// The chat view on the scripted engine and the virtual clock: the page's window commands
// (a table: one row per command with the packet and the window state or message it gives),
// placement and side windows, the queue to JSRecv, the load watchdog and the grey border.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ChatWindowFixture.h"
#include "app/UserMessages.h"
#include "cef/scripted/ScriptedPage.h"
#include "packet/PacketText.h"
#include "win32/Windows.h"
#include "windows/CMyBrowserView.h"

// GoogleTest finds PrintTo through the namespace of the printed type, and RECT is global, so this
// has to stay outside lumeno::testing. A failed comparison then reads as (200,100,600,700) instead
// of raw bytes.
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

namespace lumeno::testing {
namespace {

using cef::scripted::ScriptedBrowser;
using cef::scripted::ScriptedPage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CMyBrowserViewTest : public ChatWindowFixture {};

// What a command did, seen from outside the chat window.
struct Outcome {
    HWND window;
    win32::WindowInfo info;  // empty handle when the window is gone
    std::vector<RecordingController::Packet> packets;
    int closeRequests;
};

struct CommandCase {
    const char* name;
    std::u16string kind;  // the chat window's TP
    std::u16string packet;
    std::function<void(const Outcome&, win32::DesktopControl&)> expect;
};

class CommandTableTest : public CMyBrowserViewTest,
                         public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTableTest, ThePagesCommandActsOnItsChatWindow) {
    const CommandCase& c = GetParam();
    CMyBrowserFrame* frame =
        Open(u"<TP>" + c.kind + u"</TP><XX>200</XX><YY>100</YY><DLGTIT>room</DLGTIT>");
    ASSERT_TRUE(frame);
    // A close command can end the frame, so the handle is taken before PageSends and used from
    // there on.
    const HWND window = *frame;
    PageSends(*frame, c.packet);
    Outcome outcome{window, {}, controller.packets, controller.closeRequests};
    if (auto info = desktop.Info(window)) outcome.info = *info;
    c.expect(outcome, desktop);
}

// Not being visible isn't enough, since a closed window isn't visible either; IsWindow tells
// hiding from closing.
void Hidden(const Outcome& o, win32::DesktopControl&) {
    EXPECT_FALSE(o.info.visible);
    EXPECT_TRUE(IsWindow(o.window));
    EXPECT_THAT(o.packets, IsEmpty());
}
void Gone(const Outcome& o, win32::DesktopControl&) { EXPECT_FALSE(IsWindow(o.window)); }
void ToController(const Outcome& o, LPARAM route, const std::u16string& text) {
    ASSERT_EQ(o.packets.size(), 1u);
    EXPECT_EQ(o.packets[0].text, text);
    EXPECT_EQ(o.packets[0].route, route);
    EXPECT_TRUE(o.info.visible);
}
// The window's handle isn't known when the table is built, so the expected route is taken from the
// Outcome when the row runs.
auto ToControllerFromWindow(std::u16string text) {
    return [text](const Outcome& o, win32::DesktopControl&) {
        ToController(o, reinterpret_cast<LPARAM>(o.window), text);
    };
}
auto ToControllerForService(std::u16string text) {
    return [text](const Outcome& o, win32::DesktopControl&) { ToController(o, 2, text); };
}

// HIDE decides first: 1 hides the window and 2 asks the controller to end the program. With
// another value or none, the window's kind decides: kind 1 hides, while kinds 2 and 3 close.
// Packets of GBN 9000 that are handed on carry the window's handle as route; packets of a
// different GBN, or of none, carry 2.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTableTest,
    ::testing::Values(
        CommandCase{"Hide1Hides", u"3", Command(1, u"<HIDE>1</HIDE>"), Hidden},
        CommandCase{"Hide2EndsTheProgram", u"3", Command(1, u"<HIDE>2</HIDE>"),
                    [](const Outcome& o, win32::DesktopControl&) {
                        EXPECT_EQ(o.closeRequests, 1);
                        EXPECT_TRUE(o.info.visible);
                    }},
        CommandCase{
            "Hide2EndsTheProgramFromTheMainWindow", u"1", Command(1, u"<HIDE>2</HIDE>"),
            [](const Outcome& o, win32::DesktopControl&) { EXPECT_EQ(o.closeRequests, 1); }},
        CommandCase{"CloseHidesTheMainWindow", u"1", Command(1), Hidden},
        CommandCase{"CloseClosesARoom", u"2", Command(1, u"<HIDE>0</HIDE>"), Gone},
        CommandCase{"CloseClosesAPlainWindow", u"3", Command(1, u"<HIDE>7</HIDE>"), Gone},
        CommandCase{
            "Minimise", u"3", Command(2),
            [](const Outcome& o, win32::DesktopControl&) { EXPECT_TRUE(o.info.minimized); }},
        CommandCase{"MaximiseANormalWindow", u"3", Command(3),
                    [](const Outcome& o, win32::DesktopControl&) {
                        EXPECT_TRUE(o.info.maximized);
                        EXPECT_EQ(GetForegroundWindow(), o.window);
                    }},
        CommandCase{"Opacity", u"3", Command(21, u"<V>50</V>"),
                    [](const Outcome& o, win32::DesktopControl&) {
                        EXPECT_TRUE(o.info.layered);
                        // V is a percentage of full opacity: 255 × 50 / 100 = 127.5, cut to 127.
                        EXPECT_EQ(o.info.alpha, 127);
                    }},
        CommandCase{"OpacityWithoutValueIsTheLeast", u"3", Command(21),
                    [](const Outcome& o, win32::DesktopControl&) { EXPECT_EQ(o.info.alpha, 51); }},
        CommandCase{"Flash", u"3", Command(24),
                    [](const Outcome& o, win32::DesktopControl& f) {
                        const auto flashes = f.Flashes();
                        ASSERT_EQ(flashes.size(), 1u);
                        EXPECT_EQ(flashes[0].hwnd, o.window);
                        EXPECT_TRUE(flashes[0].invert);
                    }},
        CommandCase{"WebAddressInTheUsersBrowser", u"3",
                    Command(23, u"<URL>https://news.example/a</URL>"),
                    [](const Outcome& o, win32::DesktopControl& f) {
                        const auto runs = f.ShellExecutes();
                        ASSERT_EQ(runs.size(), 1u);
                        EXPECT_EQ(runs[0].verb, u"open");
                        EXPECT_EQ(runs[0].file, u"https://news.example/a");
                        EXPECT_EQ(runs[0].show, SW_SHOWNORMAL);
                        EXPECT_THAT(o.packets, IsEmpty());
                    }},
        CommandCase{"OtherAddressNowhere", u"3", Command(23, u"<URL>C:\\Windows\\calc.exe</URL>"),
                    [](const Outcome& o, win32::DesktopControl& f) {
                        EXPECT_THAT(f.ShellExecutes(), IsEmpty());
                        EXPECT_THAT(o.packets, IsEmpty());
                    }},
        CommandCase{"PopupBrowserGoesToTheController", u"3", Command(22, u"<URL>x</URL>"),
                    ToControllerFromWindow(Command(22, u"<URL>x</URL>"))},
        CommandCase{"RoomsCloseGoesToTheController", u"2", Command(25),
                    ToControllerFromWindow(Command(25))},
        CommandCase{"NoCommandGoesToTheController", u"3", u"<PKT><GBN>9000</GBN></PKT>",
                    ToControllerFromWindow(u"<PKT><GBN>9000</GBN></PKT>")},
        CommandCase{"OtherKindsGoToTheService", u"3",
                    u"<PKT><GBN>9009</GBN><LOADING>1</LOADING></PKT>",
                    ToControllerForService(u"<PKT><GBN>9009</GBN><LOADING>1</LOADING></PKT>")},
        CommandCase{"NoKindGoesToTheService", u"3", u"<PKT><CMD>1</CMD></PKT>",
                    ToControllerForService(u"<PKT><CMD>1</CMD></PKT>")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMyBrowserViewTest, Command3RestoresAMinimisedOrMaximisedWindow) {
    CMyBrowserFrame* frame = Open(u"<XX>200</XX><YY>100</YY>");
    PageSends(*frame, Command(3));
    EXPECT_TRUE(desktop.Info(*frame)->maximized);
    PageSends(*frame, Command(3));
    EXPECT_FALSE(desktop.Info(*frame)->maximized);
    EXPECT_EQ(WindowRect(*frame), (RECT{200, 100, 600, 700}));
    // Minimised from outside and not by command 2, so the command has to go by the window's real
    // state. Both flags are checked afterwards because the window must come back normal, not
    // maximised.
    frame->ShowWindow(SW_MINIMIZE);
    PageSends(*frame, Command(3));
    EXPECT_FALSE(desktop.Info(*frame)->minimized);
    EXPECT_FALSE(desktop.Info(*frame)->maximized);
}

TEST_F(CMyBrowserViewTest, Command29SetsAndClearsTheFollowFlag) {
    CMyBrowserFrame* frame = Open(u"");
    // The flag follows V: 3 sets it, and a command without V clears it. It lives on the frame, and
    // the controller hears nothing of it.
    PageSends(*frame, Command(29, u"<V>3</V>"));
    EXPECT_TRUE(frame->m_bFollow);
    PageSends(*frame, Command(29));
    EXPECT_FALSE(frame->m_bFollow);
    EXPECT_THAT(controller.packets, IsEmpty());
}

struct MouseCase {
    int command;
    RECT change;  // of the window rectangle when the mouse travels by (-30, -20)
};

class MouseCommandTest : public CMyBrowserViewTest,
                         public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseCommandTest, DragAndResizeFromEveryEdge) {
    CMyBrowserFrame* frame = Open(u"<XX>200</XX><YY>100</YY>");
    const RECT before = WindowRect(*frame);
    // The point lies inside the window, which spans (200, 100) to (600, 700). The button goes down
    // before the command because the drag or resize lasts until the release.
    desktop.MoveMouse(POINT{400, 400});
    desktop.Press(win32::MouseButton::Left);
    desktop.RunUntilIdle();
    BrowserOf(*frame)->Run(cef::scripted::PageAction::CallNative(
        u"jsPacket", {cef::scripted::ScriptValue::String(Command(GetParam().command))}));
    desktop.MoveMouse(POINT{370, 380}, 100);
    desktop.Release(win32::MouseButton::Left, 10);
    desktop.AdvanceBy(300);
    const RECT after = WindowRect(*frame);
    EXPECT_EQ(after.left - before.left, GetParam().change.left);
    EXPECT_EQ(after.top - before.top, GetParam().change.top);
    EXPECT_EQ(after.right - before.right, GetParam().change.right);
    EXPECT_EQ(after.bottom - before.bottom, GetParam().change.bottom);
    EXPECT_EQ(desktop.CaptureWindow(), nullptr);
}

// Command 10 moves the whole window; the others move the named edges and leave the rest in place:
// 11 top, 12 bottom, 13 top left, 14 bottom right, 15 top right, 16 bottom left, 17 left, 18
// right. With 16, for example, {200, 100, 600, 700} becomes {170, 100, 600, 680}.
INSTANTIATE_TEST_SUITE_P(
    Commands, MouseCommandTest,
    ::testing::Values(MouseCase{10, {-30, -20, -30, -20}}, MouseCase{11, {0, -20, 0, 0}},
                      MouseCase{12, {0, 0, 0, -20}}, MouseCase{13, {-30, -20, 0, 0}},
                      MouseCase{14, {0, 0, -30, -20}}, MouseCase{15, {0, -20, -30, 0}},
                      MouseCase{16, {-30, 0, 0, -20}}, MouseCase{17, {-30, 0, 0, 0}},
                      MouseCase{18, {0, 0, -30, 0}}),
    [](const auto& info) { return "Cmd" + std::to_string(info.param.command); });

TEST_F(CMyBrowserViewTest, Command19WithCallReturnsThePlaceThroughTheQueueAndMovesNothing) {
    CMyBrowserFrame* frame = Open(u"<XX>200</XX><YY>100</YY>");
    // CALL turns the command into a question: the XX of 5 isn't applied, and the reply gives the
    // window's current place, with 600 - 200 = 400 as its WW.
    PageSends(*frame, Command(19, u"<CALL>1</CALL><XX>5</XX>"));
    // The reply waits in the same queue as other packets for the page and leaves on a tick, so the
    // clock has to run before JSRecv is seen.
    desktop.AdvanceBy(100);
    EXPECT_EQ(WindowRect(*frame), (RECT{200, 100, 600, 700}));
    EXPECT_THAT(Scripts(*frame),
                ElementsAre(u"JSRecv(\"<PKT><GBN>9000</GBN><CMD>19</CMD><CALL>1</CALL><XX>200</XX>"
                            u"<YY>100</YY><WW>400</WW><HH>600</HH><CYCAPTION>23</CYCAPTION>"
                            u"<CXFRAME>4</CXFRAME><CYFRAME>4</CYFRAME><CXBORDER>1</CXBORDER>"
                            u"<CYBORDER>1</CYBORDER></PKT>\")"));
}

TEST_F(CMyBrowserViewTest, Command19PlacesTheWindowWithDefaultsFromWhereItIsOrTheLoggedOutPlace) {
    struct Case {
        std::u16string fields;
        RECT expected;
    };
    // Fields left out keep their current value, so WW 300 alone moves only the right edge, to 200
    // + 300 = 500. LOGOUT 1 takes its defaults from the bottom-right corner for a 400 × 600
    // window: 1920 - 400 = 1520 and 1040 - 600 = 440. A WW of 500 doesn't shift that left edge, so
    // the window reaches 2020. LOGOUT 2 changes nothing.
    for (const Case& c : {Case{u"<WW>300</WW>", {200, 100, 500, 700}},
                          // The system holds the width to its minimum tracking width.
                          Case{u"<XX>10</XX><YY>20</YY><WW>30</WW><HH>40</HH>", {10, 20, 146, 60}},
                          Case{u"<LOGOUT>1</LOGOUT>", {1520, 440, 1920, 1040}},
                          Case{u"<LOGOUT>1</LOGOUT><WW>500</WW>", {1520, 440, 2020, 1040}},
                          Case{u"<LOGOUT>2</LOGOUT>", {200, 100, 600, 700}}}) {
        // Each row gets a new window, since the command's defaults depend on where the window
        // already is.
        CMyBrowserFrame* frame = Open(u"<XX>200</XX><YY>100</YY>");
        PageSends(*frame, Command(19, c.fields));
        EXPECT_EQ(WindowRect(*frame), c.expected);
        frame->DestroyWindow();
    }
}

TEST_F(CMyBrowserViewTest, Command20FromARoomAsksForItsSideWindowAndGivesWayToTheLeft) {
    struct Case {
        std::u16string place;  // the room's
        RECT side;             // asked for
        RECT room;             // after
    };
    // The side window takes the room's size and overlaps its right edge by 4 pixels: 500 - 4 =
    // 496. Beside a room at 1700 it would pass 1920, so it goes to 1920 - 400 = 1520, and the
    // room's right edge moves to 1524, its left to 1124. In the last row the room would have to
    // start at 124 - 1800 = -1676, so it stays at 100 and the two overlap.
    for (const Case& c :
         {Case{u"<XX>100</XX><YY>50</YY>", {496, 50, 896, 650}, {100, 50, 500, 650}},
          // Near the right edge the room moves left just enough.
          Case{u"<XX>1700</XX><YY>100</YY>", {1520, 100, 1920, 700}, {1124, 100, 1524, 700}},
          // Unless that would put it left of the work area.
          Case{u"<XX>100</XX><YY>0</YY><WW>1800</WW>", {120, 0, 1920, 600}, {100, 0, 1900, 600}}}) {
        controller.packets.clear();
        CMyBrowserFrame* room = Open(u"<TP>2</TP><DLGTIT>방 3</DLGTIT>" + c.place);
        PageSends(*room, Command(20, u"<URL>side?seq=3</URL><DLGTIT>x</DLGTIT>"));
        ASSERT_EQ(controller.packets.size(), 1u);
        const PacketText asked(controller.packets[0].text);
        EXPECT_EQ(controller.packets[0].route, reinterpret_cast<LPARAM>(room->GetSafeHwnd()));
        // The DLGTIT the page sent gives way to the room's title with ",s" added, while its URL
        // passes through unchanged.
        EXPECT_EQ(asked.GetValue(u"DLGTIT"), u"방 3,s");
        EXPECT_EQ(asked.GetValue(u"URL"), u"side?seq=3");
        EXPECT_EQ((RECT{asked.GetNumber(u"XX"), asked.GetNumber(u"YY"),
                        asked.GetNumber(u"XX") + asked.GetNumber(u"WW"),
                        asked.GetNumber(u"YY") + asked.GetNumber(u"HH")}),
                  c.side);
        EXPECT_EQ(WindowRect(*room), c.room);
        room->DestroyWindow();
    }
}

TEST_F(CMyBrowserViewTest, Command20OfAnotherWindowAsksForASideWindowOnlyForKind4) {
    CMyBrowserFrame* plain = Open(u"<DLGTIT>plain</DLGTIT><XX>100</XX><YY>50</YY>");
    // This window isn't a room, so the command's TP decides. With 4 it asks for a side window and
    // names itself in the route; with 2 the packet goes on unchanged with route 0.
    PageSends(*plain, Command(20, u"<TP>4</TP>"));
    PageSends(*plain, Command(20, u"<TP>2</TP><DLGTIT>방 9</DLGTIT>"));
    ASSERT_EQ(controller.packets.size(), 2u);
    EXPECT_EQ(PacketText(controller.packets[0].text).GetValue(u"DLGTIT"), u"plain,s");
    EXPECT_EQ(controller.packets[0].route, reinterpret_cast<LPARAM>(plain->GetSafeHwnd()));
    EXPECT_EQ(controller.packets[1].text, Command(20, u"<TP>2</TP><DLGTIT>방 9</DLGTIT>"));
    EXPECT_EQ(controller.packets[1].route, 0);
}

TEST_F(CMyBrowserViewTest, QueuedPacketsReachThePageInOrderOnePerTickAndNoneWhileItLoads) {
    ScriptedPage slow;
    slow.documentAfterMs = 100;
    slow.loadedAfterMs = 1000;
    engine->AddPage(u"http://127.0.0.1/slow", slow);
    CMyBrowserFrame* frame = Open(u"<URL>slow</URL>", 0);
    // The texts hold characters that would break a quoted script string: quotes, backslashes, line
    // breaks, U+2028 and a closing script tag. The expected scripts are built with GetScriptText,
    // so the final comparison covers order and delivery with the escaping applied.
    const std::vector<std::u16string> texts = {
        u"<PKT><GBN>2005</GBN><MSG>첫째 \"인용\" \\ </MSG></PKT>",
        u"<PKT><MSG></script>\u2028\n\t'</MSG></PKT>", u"<PKT><GBN>3</GBN></PKT>"};
    // Queued before the browser exists.
    for (const auto& text : texts) frame->GetView().EnqueuePacket(new PacketText(text));
    // The document itself is there long before this, but the queue waits until the load has
    // finished.
    desktop.AdvanceBy(1100);
    EXPECT_THAT(Scripts(*frame), IsEmpty());
    desktop.AdvanceBy(50);  // loaded at about 1110 ms, the tick right after it
    // One packet leaves on each 100 ms tick, so there is one script at 1150 ms and two at 1250 ms.
    // The long wait afterwards shows that the third arrives and that nothing is sent twice.
    ASSERT_EQ(Scripts(*frame).size(), 1u);
    desktop.AdvanceBy(100);
    EXPECT_EQ(Scripts(*frame).size(), 2u);
    desktop.AdvanceBy(1000);
    std::vector<std::u16string> expected;
    for (const auto& text : texts)
        expected.push_back(u"JSRecv(\"" + PacketText(text).GetScriptText() + u"\")");
    EXPECT_EQ(Scripts(*frame), expected);

    // A record still queued when the window closes goes with it.
    frame->GetView().EnqueuePacket(new PacketText(u"<PKT></PKT>"));
    frame->GetView().EnqueuePacket(new PacketText(u"<PKT></PKT>"));
    // Sent and not posted, so the window closes before the virtual clock moves and neither packet
    // gets a tick. The view owns queued packets, so the test doesn't delete them.
    frame->SendMessage(WM_CLOSE);
}

TEST_F(CMyBrowserViewTest, APageStillLoadingIsReloadedEveryFiveSecondsUntilItHasLoaded) {
    ScriptedPage endless;
    endless.loadedAfterMs = ScriptedPage::kNever;
    engine->AddPage(u"http://127.0.0.1/endless", endless);
    CMyBrowserFrame* stuck = Open(u"<URL>endless</URL>", 0);
    CMyBrowserFrame* fine = Open(u"<URL>tt</URL>", 0);
    const auto reloads = [&](CMyBrowserFrame& frame) {
        int count = 0;
        for (const auto& n : BrowserOf(frame)->Navigations())
            count += n.kind == ScriptedBrowser::NavigationKind::Reload;
        return count;
    };
    // The five seconds count from the start of the load, slightly after Open, so there is no
    // reload yet at 5000 ms, but there is one at 5020 ms.
    desktop.AdvanceBy(5000);
    EXPECT_EQ(reloads(*stuck), 0);
    desktop.AdvanceBy(20);
    EXPECT_EQ(reloads(*stuck), 1);
    desktop.AdvanceBy(5000);
    EXPECT_EQ(reloads(*stuck), 2);
    // The load under way still never ends; only the next reload picks up the new page. That makes
    // the third reload the last, and the rest of the 20 seconds passes without another.
    engine->AddPage(u"http://127.0.0.1/endless", ScriptedPage{});
    desktop.AdvanceBy(20000);
    EXPECT_EQ(reloads(*stuck), 3);
    EXPECT_EQ(reloads(*fine), 0);
}

TEST_F(CMyBrowserViewTest, OnlyPacketsAndBrowsersTheEngineHandedOverAreTaken) {
    CMyBrowserFrame* frame = Open(u"");
    ASSERT_TRUE(frame);
    const HWND view = frame->GetView().GetSafeHwnd();
    // As anyone on the desktop can: a packet's address the engine's client never posted,
    // another window's browser announced by a post or a send nobody lends it for, and a
    // browser announced from another thread.
    PacketText stranger(Command(99));
    PostMessageW(view, UWM_PACKET, reinterpret_cast<WPARAM>(&stranger), 0);
    desktop.AdvanceBy(50);
    EXPECT_THAT(controller.packets, IsEmpty());
    CefBrowser* const engines = frame->GetView().Browser().get();
    ASSERT_NE(engines, nullptr);
    // A live browser of a second window is used, so taking it by mistake would show as a changed
    // pointer.
    CMyBrowserFrame* other = Open(u"");
    ASSERT_TRUE(other);
    const auto othersBrowser = reinterpret_cast<LPARAM>(BrowserOf(*other).get());
    PostMessageW(view, UWM_BROWSER_CREATED, 7, othersBrowser);
    desktop.AdvanceBy(50);
    SendMessageW(view, UWM_BROWSER_CREATED, 7, othersBrowser);
    EXPECT_EQ(frame->GetView().Browser().get(), engines) << "the view keeps the engine's browser";
    std::atomic<bool> announced{false};
    // A send from another thread waits until the window's own thread handles it, so the test
    // thread has to keep pumping messages until `announced` is set.
    std::thread announcer([&] {
        SendMessageW(view, UWM_BROWSER_CREATED, 7, 0x414141414141);
        announced = true;
    });
    // Measured on the real clock, because the other thread doesn't run on virtual time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!announced && std::chrono::steady_clock::now() < deadline) desktop.RunUntilIdle();
    // The lambda uses `view` and `announced` by reference, so the thread must end before they go
    // out of scope.
    announcer.join();
    EXPECT_EQ(frame->GetView().Browser().get(), engines) << "the view keeps the engine's browser";

    PageSends(*frame, Command(99));
    EXPECT_EQ(controller.packets.size(), 1u) << "what the engine posts is taken";
}

TEST_F(CMyBrowserViewTest, ScriptsNavigationsAndReloadsReachThePageOnlyOnceItsBrowserExists) {
    CMyBrowserFrame* frame = Open(u"", 0);
    CMyBrowserView& view = frame->GetView();
    // Without a browser these three calls are dropped, not kept for later as queued packets are:
    // RequestedUrl stays empty, and neither the script nor the address turns up once the browser
    // exists.
    view.ExecuteScript(u"early()");
    view.LoadUrl(u"early");
    view.ReloadPage();
    EXPECT_EQ(view.RequestedUrl(), u"");
    desktop.AdvanceBy(100);
    EXPECT_THAT(Scripts(*frame), IsEmpty());
    view.LoadUrl(u"chat?seq=4");
    view.LoadUrl(u"https://x.example/");
    desktop.AdvanceBy(100);
    view.ReloadPage();
    desktop.AdvanceBy(100);
    const auto navigations = BrowserOf(*frame)->Navigations();
    // The start page is the first entry. A relative address is completed with the server's, a full
    // https address is used unchanged, and the reload is an entry of its own that leaves
    // RequestedUrl as it was.
    ASSERT_EQ(navigations.size(), 4u);
    EXPECT_EQ(navigations[1].url, u"http://127.0.0.1/chat?seq=4");
    EXPECT_EQ(navigations[2].url, u"https://x.example/");
    EXPECT_EQ(navigations[3].kind, ScriptedBrowser::NavigationKind::Reload);
    EXPECT_EQ(view.RequestedUrl(), u"https://x.example/");
    // Nothing can be dropped onto the page.
    EXPECT_THAT(desktop.RevokedDragDrops(),
                ElementsAre(GetWindow(BrowserOf(*frame)->GetHost()->GetWindowHandle(), GW_CHILD)));
}

TEST_F(CMyBrowserViewTest, ErasingDrawsAGreyLineTwoPixelsWideRoundTheClientArea) {
    constexpr COLORREF kGrey = RGB(200, 200, 200);
    // Without gaps the region shows the whole client area, (4, 4) to (396, 596).
    CMyBrowserFrame* frame = Open(u"<XX>0</XX><YY>0</YY><XGAP>0</XGAP><YGAP>0</YGAP>", 0);
    // The browser isn't there yet, so the pixels show what the view itself painted.
    ASSERT_TRUE(frame);
    // Right and bottom are exclusive, so the line takes columns 4, 5, 394 and 395 and rows 4, 5,
    // 594 and 595. Pixel 6 is the first one inside it.
    for (const POINT p : {POINT{4, 4}, POINT{5, 300}, POINT{4, 300}, POINT{200, 4}, POINT{200, 5},
                          POINT{394, 300}, POINT{395, 300}, POINT{200, 594}, POINT{395, 595}}) {
        EXPECT_EQ(desktop.Pixel(p.x, p.y), kGrey) << p.x << "," << p.y;
    }
    EXPECT_NE(desktop.Pixel(6, 300), kGrey) << "nothing else is painted";
    EXPECT_NE(desktop.Pixel(200, 6), kGrey);

    // Resized with its browser in place, the line follows the new client area; the browser
    // covers everything inside its outer pixel.
    desktop.AdvanceBy(100);
    ASSERT_TRUE(BrowserOf(*frame));
    frame->SetWindowPos(nullptr, 0, 0, 500, 700, SWP_NOZORDER);
    desktop.AdvanceBy(10);
    // At 500 × 700 the client area ends at 496 and 696, so its outer pixels are 4 and 495 across,
    // 4 and 695 down.
    for (const POINT p : {POINT{4, 300}, POINT{495, 300}, POINT{300, 4}, POINT{300, 695}}) {
        EXPECT_EQ(desktop.Pixel(p.x, p.y), kGrey) << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace lumeno::testing
