// The client handler every browser reports to, on the scripted engine and the virtual
// clock: packets of child browsers posted to their owners, engine popups decorated and
// driven by their pages, titles, the developer context menu, the close hold, and pages of
// foreign origins refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "BridgeFixture.h"
#include "app/UserMessages.h"
#include "browser/ClientHandler.h"
#include "packet/PacketText.h"
#include "win32/Windows.h"
#include "win32/base/Clock.h"

namespace lumeno::testing {
namespace {

using cef::scripted::PageAction;
using cef::scripted::ScriptedBrowser;
using cef::scripted::ScriptedPage;
using cef::scripted::ScriptValue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char16_t* kPopupPage = u"http://127.0.0.1/popup";

// The same call that Sending queues for a page's load, but for running at a moment the test
// chooses.
PageAction JsPacket(std::u16string text) {
    return PageAction::CallNative(u"jsPacket",
                                  {ScriptValue::String(std::move(text)), ScriptValue::Function()});
}

// Builds a packet with GBN 9000: Command(19, fields) puts 19 into CMD and places the fields,
// already marked up, right after it. The digits are ASCII, so they can be widened one by one.
std::u16string Command(int command, std::u16string fields = {}) {
    const std::string number = std::to_string(command);
    return u"<PKT><GBN>9000</GBN><CMD>" + std::u16string(number.begin(), number.end()) + u"</CMD>" +
           fields + u"</PKT>";
}

class ClientHandlerTest : public BridgeFixture {
protected:
    // A service page in a child browser opens `popupUrl`; returns the popup's browser.
    CefRefPtr<ScriptedBrowser> OpenPopup(const std::u16string& popupUrl = kPopupPage) {
        // Popups are opened by a page's script, so this goes through a service page in an owned
        // browser; owners.front() is that opener's owner afterwards. A test that wants content at
        // the popup's address adds that page before the call.
        ScriptedPage opener;
        opener.onLoad.push_back(PageAction::OpenWindow(popupUrl));
        engine->AddPage(kServicePage, opener);
        OpenOwnedBrowser(kServicePage);
        desktop.AdvanceBy(200);
        for (const auto& browser : engine->Browsers()) {
            if (browser->IsPopup()) return browser;
        }
        // Records the failure and returns null, so callers assert the result before they use it.
        ADD_FAILURE() << "no popup opened";
        return nullptr;
    }
    HWND PopupWindow(const CefRefPtr<ScriptedBrowser>& popup) {
        return popup->GetHost()->GetWindowHandle();
    }
    // The popup's page sends `packet`.
    void Send(const CefRefPtr<ScriptedBrowser>& browser, std::u16string packet) {
        // Runs the call in the page, then gives the message time to travel to the client handler
        // and on to a window.
        browser->Run(JsPacket(std::move(packet)));
        desktop.AdvanceBy(50);
    }
    win32::WindowInfo Info(HWND window) {
        // A window that no longer exists yields default values, so whether a window is closed is
        // asked with IsWindow instead.
        return desktop.Info(window).value_or(win32::WindowInfo{});
    }
};

TEST_F(ClientHandlerTest, EveryPacketOfAChildBrowserIsPostedToItsOwnerAndNothingElse) {
    // Commands 1 and 19 would close and move a popup; the others have another GBN, no fields, or a
    // percent sign that must survive. A child browser's owner gets them all alike.
    const std::vector<std::u16string> sent = {Command(1), Command(19, u"<XX>5</XX>"),
                                              u"<PKT><GBN>1</GBN></PKT>", u"<PKT></PKT>",
                                              u"<PKT><GBN>9000</GBN><MSG>100%</MSG></PKT>"};
    engine->AddPage(kServicePage, Sending(sent));
    RecordingOwner& owner = OpenOwnedBrowser(kServicePage);
    desktop.AdvanceBy(200);

    ASSERT_EQ(owner.browsersCreated.size(), 1u);
    EXPECT_EQ(owner.browsersCreated[0], BrowserIn(owner)->GetIdentifier());
    std::vector<std::u16string> expected;
    // The owner records what PacketText gives back, so the expected texts go through the same
    // class before the comparison.
    for (const auto& text : sent) expected.push_back(PacketText(text).GetText());
    EXPECT_EQ(owner.packets, expected);
    EXPECT_THAT(controller.packets, IsEmpty());
    // The owner was neither moved nor closed by the commands it was handed.
    EXPECT_TRUE(Info(owner).visible);
    EXPECT_EQ(Info(owner).rect.left, 100);
}

TEST_F(ClientHandlerTest, AChildBrowsersPacketForAClosedOwnerIsDropped) {
    engine->AddPage(kServicePage, ScriptedPage{});
    RecordingOwner& owner = OpenOwnedBrowser(kServicePage);
    desktop.AdvanceBy(200);
    CefRefPtr<ScriptedBrowser> browser = BrowserIn(owner);
    ASSERT_TRUE(browser);
    // The page's call is already on its way when its window goes (the record would leak
    // under the sanitizer's eye if it were posted to no one).
    browser->Run(JsPacket(Command(2)));
    // No time passes between the call and this line, so the message is still under way when the
    // window goes. Only the window is destroyed; the owner object stays in the fixture's list, and
    // its records can be read afterwards.
    owner.DestroyWindow();
    desktop.AdvanceBy(50);
    EXPECT_THAT(owner.packets, IsEmpty());
}

struct OriginCase {
    const char* name;
    // Extra lines for the configuration file, as Configure takes them.
    std::vector<std::string> config;
    std::u16string frameAddress;
    bool obeyed;
};

class PageOriginTest : public ClientHandlerTest,
                       public ::testing::WithParamInterface<OriginCase> {};

TEST_P(PageOriginTest, OnlyTheServicesOriginsMaySendPackets) {
    const OriginCase& c = GetParam();
    // Has to come before AddPage, because it replaces the engine that holds the pages.
    Configure(c.config);
    engine->AddPage(c.frameAddress, Sending({Command(2)}));
    RecordingOwner& owner = OpenOwnedBrowser(c.frameAddress);
    desktop.AdvanceBy(200);
    // Each page makes exactly one call, so the count tells whether its address was accepted.
    EXPECT_EQ(owner.packets.size(), c.obeyed ? 1u : 0u);
}

// An origin is scheme, host and port together. Letter case and a default port written out make no
// difference: ":80" matches for http, ":443" for https. In the user-info case the text before the
// at sign is not the host, which is ads.example. The listed origins are parted by two spaces, so a
// run of spaces must work as one separator.
INSTANTIATE_TEST_SUITE_P(
    Origins, PageOriginTest,
    ::testing::Values(
        OriginCase{"ServiceHost", {}, u"http://127.0.0.1/chat?seq=3", true},
        OriginCase{"ServiceHostAnyCase", {}, u"HTTP://127.0.0.1:80/x", true},
        OriginCase{"OtherHost", {}, u"http://ads.example/page", false},
        OriginCase{"OtherPort", {}, u"http://127.0.0.1:8080/tt", false},
        OriginCase{"OtherScheme", {}, u"https://127.0.0.1/tt", false},
        OriginCase{"LookAlikeHost", {}, u"http://127.0.0.1.ads.example/tt", false},
        OriginCase{"UserInfoTrick", {}, u"http://127.0.0.1@ads.example/tt", false},
        OriginCase{"WebPort", {"WEBPORT=8090"}, u"http://127.0.0.1:8090/tt", true},
        OriginCase{"MainChatUrl",
                   {"URL=https://chat.example:8443/tt"},
                   u"https://chat.example:8443/room",
                   true},
        OriginCase{"UpdateHost", {"UPDATEHOST=upd.example"}, u"http://upd.example/setup", true},
        OriginCase{"ListedOrigin",
                   {"ORIGINS=https://a.example  http://b.example:81"},
                   u"http://b.example:81/p",
                   true},
        OriginCase{"ListedHttpsDefaultPort",
                   {"ORIGINS=https://a.example"},
                   u"https://a.example:443/p",
                   true},
        OriginCase{"NotListed", {"ORIGINS=https://a.example"}, u"http://a.example/p", false},
        OriginCase{"BlankPage", {}, u"about:blank", false},
        OriginCase{"FilePage", {}, u"file:///tmp/x.html", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientHandlerTest, AForeignFrameInsideAServicePageIsRefusedWhileThePageIsObeyed) {
    // The frame sends command 1 and the page around it command 2, so the one packet that arrives
    // shows which of them was obeyed.
    engine->AddPage(kForeignPage, Sending({Command(1)}));
    ScriptedPage service = Sending({Command(2)});
    service.frames = {kForeignPage};
    engine->AddPage(kServicePage, service);
    RecordingOwner& owner = OpenOwnedBrowser(kServicePage);
    desktop.AdvanceBy(200);
    EXPECT_THAT(owner.packets, ElementsAre(Command(2)));
}

TEST_F(ClientHandlerTest, AForeignPopupIsNeitherObeyedNorForwarded) {
    engine->AddPage(kForeignPage, ScriptedPage{});
    const auto popup = OpenPopup(kForeignPage);
    ASSERT_TRUE(popup);
    const RECT before = Info(PopupWindow(popup)).rect;
    // From a service page these would have an effect: 19 places the window, 1 closes it, and the
    // last two are for the controller. The checks below cover all three outcomes.
    for (const auto& packet : {Command(19, u"<XX>0</XX><YY>0</YY>"), Command(1), Command(26),
                               std::u16string(u"<PKT><GBN>7</GBN></PKT>")}) {
        Send(popup, packet);
    }
    EXPECT_TRUE(IsWindow(PopupWindow(popup)));
    EXPECT_EQ(Info(PopupWindow(popup)).rect.left, before.left);
    EXPECT_THAT(controller.packets, IsEmpty());
}

TEST_F(ClientHandlerTest, AnEnginePopupIsBorderlessWithTheProgramIcon) {
    const auto popup = OpenPopup();
    ASSERT_TRUE(popup);
    const HWND window = PopupWindow(popup);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    // Both bits of the mask must be clear: no caption and no sizing frame.
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)) & WS_EX_DLGMODALFRAME, 0u);
    // LoadIconW returns the same shared handle for the same resource each time, so the window's
    // icons can be compared by handle.
    const HICON icon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128));
    ASSERT_TRUE(icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)), icon);
    // A popup is its own; nothing is announced to any owner.
    EXPECT_EQ(owners.front()->browsersCreated.size(), 1u);
}

struct PopupPlacementCase {
    const char* name;
    std::u16string fields;
    RECT expected;
};

class PopupPlacementTest : public ClientHandlerTest,
                           public ::testing::WithParamInterface<PopupPlacementCase> {};

TEST_P(PopupPlacementTest, Command19PlacesTheWindowOnTopAndShowsIt) {
    const auto popup = OpenPopup();
    ASSERT_TRUE(popup);
    const HWND window = PopupWindow(popup);
    // Hidden first, so that being visible afterwards is the command's doing.
    ShowWindow(window, SW_HIDE);
    Send(popup, Command(19, GetParam().fields));
    const auto info = Info(window);
    EXPECT_EQ(info.rect.left, GetParam().expected.left);
    EXPECT_EQ(info.rect.top, GetParam().expected.top);
    EXPECT_EQ(info.rect.right, GetParam().expected.right);
    EXPECT_EQ(info.rect.bottom, GetParam().expected.bottom);
    EXPECT_TRUE(info.visible);
    // In front of the program's other windows (only the topmost taskbar stays before it).
    const auto order = desktop.ZOrder();
    // Position in the front-to-back order, where smaller is nearer the front. A window not in the
    // list gets the list's size, so a missing popup fails the comparisons.
    const auto at = [&](HWND h) {
        return std::find(order.begin(), order.end(), h) - order.begin();
    };
    EXPECT_LT(at(window), at(owners.front()->GetSafeHwnd()));
    EXPECT_LT(at(window), at(controller.GetSafeHwnd()));
}

// Missing fields fall back one by one: XX and YY to 0, WW to 800, HH to 600. The fields give
// position and size while the rectangle holds edges, so 10 and 300 make a right edge of 310, and
// 20 and 200 a bottom of 220. With only a width of 300 the window is 300 × 600 at the corner.
INSTANTIATE_TEST_SUITE_P(
    Fields, PopupPlacementTest,
    ::testing::Values(PopupPlacementCase{"NoFields", u"", RECT{0, 0, 800, 600}},
                      PopupPlacementCase{"AllFields",
                                         u"<XX>10</XX><YY>20</YY><WW>300</WW><HH>200</HH>",
                                         RECT{10, 20, 310, 220}},
                      PopupPlacementCase{"OnlyWidth", u"<WW>300</WW>", RECT{0, 0, 300, 600}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientHandlerTest, PopupCommandsShowHideAndCloseTheWindow) {
    const auto popup = OpenPopup();
    ASSERT_TRUE(popup);
    const HWND window = PopupWindow(popup);

    // Command 3 switches by the window's state: it maximizes a normal window, restores a maximized
    // one, and brings a minimized one back to normal size.
    Send(popup, Command(3));
    EXPECT_TRUE(Info(window).maximized);
    EXPECT_EQ(desktop.ActiveWindow(), window);
    Send(popup, Command(3));
    EXPECT_FALSE(Info(window).maximized);
    Send(popup, Command(2));
    EXPECT_TRUE(Info(window).minimized);
    Send(popup, Command(3));
    EXPECT_FALSE(Info(window).minimized);
    EXPECT_FALSE(Info(window).maximized);

    // Nothing for 6, 21 and 25: not acted on, not forwarded.
    for (int command : {6, 21, 25}) Send(popup, Command(command));
    EXPECT_THAT(controller.packets, IsEmpty());

    // Comes last, because the window is gone after it.
    Send(popup, Command(1));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(ClientHandlerTest, PopupPacketsItDoesNotKnowGoToTheController) {
    const auto popup = OpenPopup();
    ASSERT_TRUE(popup);
    // The route depends on GBN: 9000 with a command the popup does not know, or with none, goes
    // with 0, anything else with 2. The last case has CMD 19 but no GBN, so it is forwarded and
    // not taken as a placement.
    const std::vector<std::pair<std::u16string, LPARAM>> cases = {
        {Command(26, u"<MSG>hi</MSG>"), 0},
        {u"<PKT><GBN>9000</GBN></PKT>", 0},
        {u"<PKT><GBN>1</GBN><MBRNO>7</MBRNO></PKT>", 2},
        {u"<PKT><CMD>19</CMD></PKT>", 2},
    };
    for (const auto& [packet, route] : cases) Send(popup, packet);
    // Checked before the loop, which indexes the records by the cases.
    ASSERT_EQ(controller.packets.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(controller.packets[i].text, cases[i].first);
        EXPECT_EQ(controller.packets[i].route, cases[i].second);
    }
}

struct MouseCase {
    // How far each edge moves. A drag moves all four; a resize moves only the edges being pulled
    // and leaves the opposite ones at 0.
    int command;
    // The window rectangle's change when the mouse travels by (+30, +20) with the button held.
    RECT change;
    // Whether the window has a sizing frame once the command and the mouse are done.
    bool addsSizingFrame;
};

class PopupMouseTest : public ClientHandlerTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(PopupMouseTest, DragAndResizeCommandsHandTheWindowToTheMouse) {
    const MouseCase& c = GetParam();
    const auto popup = OpenPopup();
    ASSERT_TRUE(popup);
    const HWND window = PopupWindow(popup);
    // The window now covers 200 to 600 across and 200 to 500 down, so the press at (300, 300)
    // lands inside it.
    SetWindowPos(window, nullptr, 200, 200, 400, 300, SWP_NOZORDER);
    const RECT before = Info(window).rect;
    desktop.MoveMouse(POINT{300, 300});
    desktop.Press(win32::MouseButton::Left);
    desktop.RunUntilIdle();
    // Sent with the button down, since the window is to follow a mouse that is already held. Run
    // is used directly because Send would also let 50 ms pass before the mouse moves.
    popup->Run(JsPacket(Command(c.command)));
    desktop.MoveMouse(POINT{330, 320}, 100);
    desktop.Release(win32::MouseButton::Left, 10);
    desktop.AdvanceBy(300);

    const RECT after = Info(window).rect;
    EXPECT_EQ(after.left - before.left, c.change.left);
    EXPECT_EQ(after.top - before.top, c.change.top);
    EXPECT_EQ(after.right - before.right, c.change.right);
    EXPECT_EQ(after.bottom - before.bottom, c.change.bottom);
    const bool sizingFrame = (GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
    EXPECT_EQ(sizingFrame, c.addsSizingFrame);
    // After the release no window may still hold the mouse, or later input would go to the wrong
    // place.
    EXPECT_EQ(desktop.CaptureWindow(), nullptr);
}

// Command 10 moves the window. Of the others, 11 pulls the top edge, 12 the bottom, 18 the right;
// 13 to 16 pull the corners top left, bottom right, top right and bottom left. Pulling the bottom
// right corner by (30, 20), for example, adds 30 to the right edge and 20 to the bottom.
INSTANTIATE_TEST_SUITE_P(
    Commands, PopupMouseTest,
    ::testing::Values(MouseCase{10, {30, 20, 30, 20}, false}, MouseCase{11, {0, 20, 0, 0}, true},
                      MouseCase{12, {0, 0, 0, 20}, true}, MouseCase{13, {30, 20, 0, 0}, true},
                      MouseCase{14, {0, 0, 30, 20}, true}, MouseCase{15, {0, 20, 30, 0}, true},
                      MouseCase{16, {30, 0, 0, 20}, true},
                      // Without a sizing frame the system sizes nothing.
                      MouseCase{17, {0, 0, 0, 0}, false}, MouseCase{18, {0, 0, 30, 0}, true}),
    [](const auto& info) { return "Cmd" + std::to_string(info.param.command); });

TEST_F(ClientHandlerTest, Command22TakesTheSizingFrameAwayAgain) {
    const auto popup = OpenPopup();
    ASSERT_TRUE(popup);
    const HWND window = PopupWindow(popup);
    // The frame is set by hand and not by a resize command, so the test depends on command 22
    // alone.
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_THICKFRAME);
    Send(popup, Command(22));
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME, 0);
}

TEST_F(ClientHandlerTest, Command23OpensOnlyWebAddressesInTheUsersBrowser) {
    const auto popup = OpenPopup();
    ASSERT_TRUE(popup);
    for (const char16_t* url : {u"ftp://files.example/a", u"javascript:alert(1)", u"", u"http:/x",
                                u"file:///etc/passwd", u"www.example.com", u"httpx://a.example"}) {
        Send(popup, Command(23, u"<URL>" + std::u16string(url) + u"</URL>"));
    }
    // The same command without a URL field must open nothing either.
    Send(popup, Command(23));
    EXPECT_THAT(desktop.ShellExecutes(), IsEmpty());
    // The ampersand has to reach the shell as it is, and the whole address goes into the file,
    // with no parameters.
    Send(popup, Command(23, u"<URL>https://news.example/a?b=1&c=2</URL>"));
    // The scheme is matched in any letter case, but the address is passed on as written.
    Send(popup, Command(23, u"<URL>HTTP://news.example/</URL>"));
    const auto runs = desktop.ShellExecutes();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].verb, u"open");
    EXPECT_EQ(runs[0].file, u"https://news.example/a?b=1&c=2");
    EXPECT_EQ(runs[0].parameters, u"");
    EXPECT_EQ(runs[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(runs[1].file, u"HTTP://news.example/");
    EXPECT_THAT(controller.packets, IsEmpty());
}

struct TitleCase {
    const char* name;
    std::u16string title;
    std::u16string text;
    bool topmost;
};

class TitleTest : public ClientHandlerTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, TitlesTheOwnerOrThePopupAndPinsItOnTop) {
    const TitleCase& c = GetParam();
    const auto popup = OpenPopup();
    ASSERT_TRUE(popup);
    RecordingOwner& owner = *owners.front();
    // Each starts from the other state, so both directions of the pin are seen.
    for (HWND target : {owner.GetSafeHwnd(), PopupWindow(popup)}) {
        SetWindowPos(target, c.topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE);
    }
    // A child browser's title goes to its owner window, a popup's to its own, so one title is run
    // through both paths.
    BrowserIn(owner)->Run(PageAction::SetTitle(c.title));
    popup->Run(PageAction::SetTitle(c.title));
    desktop.AdvanceBy(50);
    for (HWND target : {owner.GetSafeHwnd(), PopupWindow(popup)}) {
        EXPECT_EQ(Info(target).text, c.text);
        EXPECT_EQ(Info(target).topmost, c.topmost);
    }
}

// The mark counts only in capitals and at the very start; it is then cut off and the window
// pinned, even if nothing is left as title. Any other title is shown whole and takes an existing
// pin away.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleTest,
    ::testing::Values(TitleCase{"Pinned", u"TOP|알림", u"알림", true},
                      TitleCase{"OnlyTheMark", u"TOP|", u"", true},
                      TitleCase{"MarkNotAtTheStart", u"알림 TOP|", u"알림 TOP|", false},
                      TitleCase{"LowerCaseMark", u"top|알림", u"top|알림", false},
                      TitleCase{"Plain", u"루메노넷", u"루메노넷", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DevShowCase {
    const char* name;
    std::vector<std::string> config;
    bool offersTools;
};

class ContextMenuTest : public ClientHandlerTest,
                        public ::testing::WithParamInterface<DevShowCase> {};

TEST_P(ContextMenuTest, OnlyDevShow1GivesAMenuWithTheDeveloperTools) {
    // Configure replaces the engine, so the page is added after it.
    Configure(GetParam().config);
    engine->AddPage(kServicePage, ScriptedPage{});
    RecordingOwner& owner = OpenOwnedBrowser(kServicePage);
    desktop.AdvanceBy(200);
    const auto browser = BrowserIn(owner);
    // Settles how the menu is to end before it is opened.
    desktop.DismissMenu();
    browser->Run(PageAction::ContextMenu());
    desktop.AdvanceBy(50);
    const auto menus = desktop.PopupMenus();
    // Without the developer setting no menu may appear at all, not even one with Reload alone.
    if (!GetParam().offersTools) {
        EXPECT_THAT(menus, IsEmpty());
        return;
    }
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].owner, browser->GetHost()->GetWindowHandle());
    std::vector<std::pair<UINT_PTR, std::u16string>> items;
    for (const auto& item : menus[0].items) items.emplace_back(item.id, item.text);
    // Order and number are fixed too: the engine's Reload first, then the two entries for the
    // tools.
    EXPECT_THAT(items, ElementsAre(std::pair<UINT_PTR, std::u16string>{102, u"Reload"},
                                   std::pair<UINT_PTR, std::u16string>{26501, u"SHOW DEV TOOL"},
                                   std::pair<UINT_PTR, std::u16string>{26502, u"CLOSE DEV TOOLS"}));
}

// Only the value 1 counts; 2 is not read as "on".
INSTANTIATE_TEST_SUITE_P(DevShow, ContextMenuTest,
                         ::testing::Values(DevShowCase{"Missing", {}, false},
                                           DevShowCase{"Zero", {"DEVSHOW=0"}, false},
                                           DevShowCase{"Two", {"DEVSHOW=2"}, false},
                                           DevShowCase{"One", {"DEVSHOW=1"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientHandlerTest, TheDeveloperToolsOpenInATopLevelWindowAndClose) {
    Configure({"DEVSHOW=1"});
    engine->AddPage(kServicePage, ScriptedPage{});
    RecordingOwner& owner = OpenOwnedBrowser(kServicePage);
    desktop.AdvanceBy(200);
    const auto browser = BrowserIn(owner);

    // The choice is set before the menu opens, and the menu is then answered with it.
    desktop.ChooseMenuItem(ClientHandler::kShowDevTools);
    browser->Run(PageAction::ContextMenu());
    desktop.AdvanceBy(200);
    const auto tools = engine->FindBrowser(browser->DevToolsIdentifier());
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->WindowInfo().style, 0x16CF0000u);
    EXPECT_EQ(tools->WindowInfo().parent_window, browser->GetHost()->GetWindowHandle());
    EXPECT_EQ(tools->WindowInfo().window_name, CefString("DevTools"));
    const HWND toolsWindow = tools->GetHost()->GetWindowHandle();
    // The parent window given above makes the browser the owner of the tools window, not its
    // container, because the child style is absent.
    EXPECT_EQ(GetWindowLongW(toolsWindow, GWL_STYLE) & WS_CHILD, 0);

    desktop.ChooseMenuItem(ClientHandler::kCloseDevTools);
    browser->Run(PageAction::ContextMenu());
    // Much longer than the other waits, since closing a browser holds the thread for a second.
    desktop.AdvanceBy(2000);
    EXPECT_FALSE(IsWindow(toolsWindow));
    // An identifier of 0 means that the browser has no tools open.
    EXPECT_EQ(browser->DevToolsIdentifier(), 0);
    // The engine's own reload is still the engine's.
    desktop.ChooseMenuItem(ScriptedBrowser::kReloadCommand);
    browser->Run(PageAction::ContextMenu());
    desktop.AdvanceBy(200);
    EXPECT_EQ(browser->Navigations().back().kind, ScriptedBrowser::NavigationKind::Reload);
}

TEST_F(ClientHandlerTest, EveryBrowsersCloseEndsTheLoopAndHoldsTheThreadForASecond) {
    engine->AddPage(kServicePage, ScriptedPage{});
    RecordingOwner& owner = OpenOwnedBrowser(kServicePage);
    desktop.AdvanceBy(200);
    // Only the difference is checked, so earlier quit requests do not matter.
    const int quitsBefore = engine->QuitRequests();
    const win32::TimeMs before = win32::Clock::Now();
    BrowserIn(owner)->GetHost()->CloseBrowser(false);
    // Runs what is pending without an AdvanceBy, so the second measured below comes from the close
    // itself and not from the test.
    desktop.RunUntilIdle();
    EXPECT_FALSE(BrowserIn(owner));
    EXPECT_EQ(engine->QuitRequests(), quitsBefore + 1);
    // At least 1000 ms and not exactly, because other work may take virtual time too.
    EXPECT_GE(win32::Clock::Now() - before, 1000);
}

}  // namespace
}  // namespace lumeno::testing
