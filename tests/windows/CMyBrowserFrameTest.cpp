// The chat window frame on the scripted engine and the virtual clock: placement by kind
// and profile, appearance, the page's address, the region, the trading-program window's
// limits and frame band, the start-up timers, following the opener, opacity and closing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ChatWindowFixture.h"
#include "app/UserProfile.h"
#include "cef/scripted/ScriptedPage.h"
#include "win32/Windows.h"
#include "win32/win32u/DesktopScene.h"
#include "windows/CMyBrowserFrame.h"

// Opens chat window frames from packet fields and checks them through the simulated desktop, the
// scripted browser and the recording controller. Most tests call Open with fields, move the
// virtual clock by exact amounts, and then read window rectangles, pixels, navigations or executed
// scripts. Parameterised cases cover placement and page addresses, and a derived fixture links two
// frames so that one follows the other. Timing matters: several checks sit a few milliseconds on
// either side of a timer's end.
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

namespace lumeno::testing {
namespace {

using cef::scripted::ScriptedBrowser;
using cef::scripted::ScriptedPage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Placement = UserProfile::Placement;
using PlacedWindow = UserProfile::PlacedWindow;

class CMyBrowserFrameTest : public ChatWindowFixture {
protected:
    // Built anew for each use over the same winApp, so a test reads a placement back through a
    // different object from the one that saved it.
    UserProfile Profile() { return UserProfile(*winApp); }
    // The mouse grabs `frame` at `from` by the edge `hitTest` (as a page's CMD 11-18
    // starts it) and lets go at `to`.
    void DragEdge(CMyBrowserFrame& frame, int hitTest, POINT from, POINT to) {
        desktop.MoveMouse(from);
        desktop.Press(win32::MouseButton::Left);
        // The press has to be processed before the posted message, so that the button counts as
        // down when sizing starts.
        desktop.RunUntilIdle();
        // Posted, not sent: sizing runs a loop of its own until the button is released, and a sent
        // message would not return in time for the moves below.
        frame.PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(hitTest), 0);
        desktop.MoveMouse(to, 10);
        desktop.Release(win32::MouseButton::Left, 10);
        desktop.AdvanceBy(100);
    }
};

// The work area is 1920 × 1040: the taskbar takes the bottom 40 pixels.
struct PlacementCase {
    // Also becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::u16string fields;
    // Saved to the profile before the window opens. A Placement is left, top, width and height,
    // while `expected` holds edges: {100, 50, 400, 600} is the window {100, 50, 500, 650}.
    std::vector<std::pair<PlacedWindow, Placement>> stored;
    RECT expected;
    // The TP number as the frame reports it; without TP it is 3.
    int kind;
};

class PlacementTest : public CMyBrowserFrameTest,
                      public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, PlacesTheWindowByKindPacketAndProfile) {
    // The profile has to be filled before Open, because the frame takes its place while it is
    // being created.
    for (const auto& [section, place] : GetParam().stored)
        Profile().SaveWindowPlacement(section, place);
    CMyBrowserFrame* frame = Open(GetParam().fields);
    ASSERT_TRUE(frame);
    EXPECT_EQ(WindowRect(*frame), GetParam().expected);
    EXPECT_EQ(frame->GetKind(), GetParam().kind);
}

// The default is 400 × 600 in the work area's bottom-right corner: 1920 - 400 = 1520 and 1040 -
// 600 = 440. A size without a position keeps that corner, so 500 × 300 starts at (1420, 740). A
// negative left or a top beyond 1040 drops the packet's placement, its width included, but a left
// of 3000 is kept. For a chat room a usable profile entry wins over the packet, and one at -500
// gives the default. Kinds 5 and 7 start at (0, 0) with 1295 × 800 whatever the packet says.
INSTANTIATE_TEST_SUITE_P(
    Places, PlacementTest,
    ::testing::Values(
        PlacementCase{
            "OnlyTitle", u"<GBN>0</GBN><DLGTIT>a</DLGTIT>", {}, {1520, 440, 1920, 1040}, 3},
        PlacementCase{"FromThePacket",
                      u"<XX>10</XX><YY>20</YY><WW>300</WW><HH>200</HH>",
                      {},
                      {10, 20, 310, 220},
                      3},
        PlacementCase{"OnlyTheSize", u"<WW>500</WW><HH>300</HH>", {}, {1420, 740, 1920, 1040}, 3},
        PlacementCase{
            "NegativeLeft", u"<XX>-1</XX><YY>20</YY><WW>300</WW>", {}, {1520, 440, 1920, 1040}, 3},
        PlacementCase{
            "TopBelowTheWorkArea", u"<XX>0</XX><YY>1041</YY>", {}, {1520, 440, 1920, 1040}, 3},
        PlacementCase{
            "TopAtTheWorkAreasBottom", u"<XX>0</XX><YY>1040</YY>", {}, {0, 1040, 400, 1640}, 3},
        PlacementCase{
            "BeyondTheRightIsKept", u"<XX>3000</XX><YY>0</YY>", {}, {3000, 0, 3400, 600}, 3},
        PlacementCase{
            "UnknownKindIsPlain", u"<TP>9</TP><XX>1</XX><YY>2</YY>", {}, {1, 2, 401, 602}, 9},
        PlacementCase{"ChatRoomWithoutProfile",
                      u"<TP>2</TP><XX>10</XX><YY>20</YY>",
                      {},
                      {10, 20, 410, 620},
                      2},
        PlacementCase{"ChatRoomFromProfile",
                      u"<TP>2</TP><XX>10</XX><YY>20</YY>",
                      {{PlacedWindow::ChatRoom, {100, 50, 400, 600}}},
                      {100, 50, 500, 650},
                      2},
        PlacementCase{"ChatRoomProfileOffScreen",
                      u"<TP>2</TP>",
                      {{PlacedWindow::ChatRoom, {-500, 50, 400, 600}}},
                      {1520, 440, 1920, 1040},
                      2},
        PlacementCase{"TraderPageIgnoresThePacket",
                      u"<TP>5</TP><XX>10</XX><YY>20</YY><WW>30</WW>",
                      {},
                      {0, 0, 1295, 800},
                      5},
        PlacementCase{"TraderPageFromProfile",
                      u"<TP>5</TP>",
                      {{PlacedWindow::TraderPage, {5, 6, 1300, 900}}},
                      {5, 6, 1305, 906},
                      5},
        PlacementCase{"LiveWithoutProfile", u"<TP>7</TP><XX>10</XX>", {}, {0, 0, 1295, 800}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMyBrowserFrameTest, IsACaptionlessFramedWindowTitledAndRegisteredWithTheController) {
    auto* frame = new CMyBrowserFrame;
    ASSERT_TRUE(frame->CreateFromPacket(PacketText(u"<PKT><DLGTIT>방 1</DLGTIT></PKT>")));
    // The class library's frame creation loads the shared menu; the creator takes it off.
    EXPECT_NE(frame->GetMenu(), nullptr);
    frame->SetMenu(nullptr);
    EXPECT_EQ(frame->GetMenu(), nullptr);

    const auto info = *desktop.Info(*frame);
    // Visibility and sibling clipping are left out of the comparison; all other bits must match,
    // so an added WS_CAPTION would fail.
    EXPECT_EQ(info.style & ~(WS_VISIBLE | WS_CLIPSIBLINGS), 0x800F0000u);
    // Equality with one of the three masked bits also proves that the client edge and the layered
    // style are absent.
    EXPECT_EQ(info.exStyle & (WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_LAYERED),
              WS_EX_DLGMODALFRAME);
    EXPECT_EQ(info.text, u"방 1");
    WNDCLASSW windowClass{};
    std::u16string className(64, u' ');
    // GetClassNameW returns the length without the terminator, so this trims the padded buffer to
    // the real name.
    className.resize(GetClassNameW(*frame, className.data(), 64));
    ASSERT_TRUE(GetClassInfoW(AfxGetInstanceHandle(), className.c_str(), &windowClass));
    EXPECT_EQ(windowClass.hIcon, LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128)));
    EXPECT_THAT(controller.added, ElementsAre(frame->GetSafeHwnd()));

    // The view is the only child, covering the client area; it has no border of its own.
    CMyBrowserView& view = frame->GetView();
    EXPECT_EQ(GetParent(view), frame->GetSafeHwnd());
    EXPECT_EQ(GetDlgCtrlID(view), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(GetWindowLongW(view, GWL_STYLE) & WS_BORDER, 0);
    // The view's link back to its frame has to be set by the time creation returns.
    EXPECT_EQ(view.m_pFrame, frame);
    RECT client{};
    frame->GetClientRect(&client);
    RECT viewRect{};
    view.GetClientRect(&viewRect);
    EXPECT_EQ(viewRect, client);
}

struct AddressCase {
    const char* name;
    std::u16string fields;
    std::u16string address;
};

class AddressTest : public CMyBrowserFrameTest,
                    public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressTest, OpensThePageOfTheCreationPacket) {
    CMyBrowserFrame* frame = Open(GetParam().fields);
    ASSERT_TRUE(frame);
    const auto browser = BrowserOf(*frame);
    ASSERT_TRUE(browser);
    // The fatal check protects the index below from an empty list.
    ASSERT_FALSE(browser->Navigations().empty());
    EXPECT_EQ(browser->Navigations()[0].url, GetParam().address);
    // The browser fills the view but a pixel on every side.
    RECT view{};
    GetWindowRect(frame->GetView(), &view);
    // Both rectangles are in screen coordinates, so they can be compared without converting.
    const RECT page = WindowRect(browser->GetHost()->GetWindowHandle());
    EXPECT_EQ(page, (RECT{view.left + 1, view.top + 1, view.right - 1, view.bottom - 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    ::testing::Values(
        AddressCase{"None", u"", u"http://127.0.0.1/"},
        AddressCase{"Relative", u"<URL>chat?seq=5</URL>", u"http://127.0.0.1/chat?seq=5"},
        AddressCase{"Slash", u"<URL>/tt</URL>", u"http://127.0.0.1//tt"},
        AddressCase{"Https", u"<URL>https://x.example/a</URL>", u"https://x.example/a"},
        AddressCase{"StartsWithHttp", u"<URL>httpdocs</URL>", u"httpdocs"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMyBrowserFrameTest, TheRegionCutsTheSizingFrameAwayByTheGaps) {
    struct Case {
        std::u16string fields;
        RECT region;  // window coordinates of a 400 × 600 window; the frame is 4 wide
    };
    // Left and top start at 4 + XGAP, the right edge is 400 - 4 - XGAP and the bottom is 600 - 4 -
    // YGAP, and both gaps are 1 when the packet has none. XGAP -3 gives 1, 1 and 399 and leaves
    // the bottom at 595; YGAP 6 moves only the bottom, to 590.
    for (const Case& c : {Case{u"", {5, 5, 395, 595}}, Case{u"<XGAP>-3</XGAP>", {1, 1, 399, 595}},
                          Case{u"<XGAP>0</XGAP><YGAP>6</YGAP>", {4, 4, 396, 590}}}) {
        CMyBrowserFrame* frame = Open(u"<XX>0</XX><YY>0</YY>" + c.fields);
        ASSERT_TRUE(frame);
        const auto info = *desktop.Info(*frame);
        ASSERT_TRUE(info.hasRegion);
        // One rectangle means a plain cut, with no holes or rounded corners.
        ASSERT_EQ(info.region.size(), 1u);
        EXPECT_EQ(info.region[0], c.region);
        frame->DestroyWindow();
    }
}

TEST_F(CMyBrowserFrameTest, ATradingProgramPageCannotBeDraggedSmallerThanItsLimits) {
    // Without limits in the packet the smallest size is 1295 × 760, 40 less than the opening
    // height of 800; LMIW and LMIH replace the two numbers.
    for (const auto& [fields, minimum] :
         {std::pair<std::u16string, SIZE>{u"<TP>5</TP>", SIZE{1295, 760}},
          std::pair<std::u16string, SIZE>{u"<TP>5</TP><LMIW>1000</LMIW><LMIH>700</LMIH>",
                                          SIZE{1000, 700}}}) {
        CMyBrowserFrame* frame = Open(fields);
        ASSERT_TRUE(frame);
        // The region hides the sizing frame: pages resize through CMD 14, as here.
        DragEdge(*frame, HTBOTTOMRIGHT, POINT{1200, 700}, POINT{200, 100});
        // The drag asks for 1000 less in width and 600 less in height, so 1295 × 800 would become
        // 295 × 200. Both are below the limits, so the window stops at them.
        const RECT rect = WindowRect(*frame);
        EXPECT_EQ(rect.right - rect.left, minimum.cx);
        EXPECT_EQ(rect.bottom - rect.top, minimum.cy);
        frame->DestroyWindow();
    }
    CMyBrowserFrame* plain = Open(u"<XX>0</XX><YY>0</YY>");
    // The plain window has no such limits here: 400 × 600 less 100 and 200 is 300 × 400.
    DragEdge(*plain, HTBOTTOMRIGHT, POINT{300, 500}, POINT{200, 300});
    EXPECT_EQ(WindowRect(*plain), (RECT{0, 0, 300, 400}));
}

TEST_F(CMyBrowserFrameTest, AnEmptyPageIsReloadedOnceAfterTwoSeconds) {
    ScriptedPage silent;
    // The page never gets a document, which is the state the reload looks for.
    silent.documentAfterMs = ScriptedPage::kNever;
    engine->AddPage(u"http://127.0.0.1/silent", silent);
    CMyBrowserFrame* empty = Open(u"<URL>silent</URL>", 0);
    CMyBrowserFrame* loaded = Open(u"<URL>tt</URL>", 0);
    // The reload is due 10 ms + 2000 ms after opening, so 2005 ms is just before it and the next
    // step to 2015 ms just after.
    desktop.AdvanceBy(2005);
    EXPECT_EQ(BrowserOf(*empty)->Navigations().size(), 1u);
    desktop.AdvanceBy(10);
    ASSERT_EQ(BrowserOf(*empty)->Navigations().size(), 2u);
    EXPECT_EQ(BrowserOf(*empty)->Navigations()[1].kind,
              ScriptedBrowser::NavigationKind::ReloadIgnoringCache);
    // A page that has its document is left alone.
    EXPECT_EQ(BrowserOf(*loaded)->Navigations().size(), 1u);
    // Ten more seconds would let a repeating timer fire again; the count of cache-bypassing
    // reloads has to stay at one.
    desktop.AdvanceBy(10000);
    int bypassingCache = 0;
    for (const auto& navigation : BrowserOf(*empty)->Navigations()) {
        bypassingCache += navigation.kind == ScriptedBrowser::NavigationKind::ReloadIgnoringCache;
    }
    EXPECT_EQ(bypassingCache, 1);
}

TEST_F(CMyBrowserFrameTest, TheStartupAddressReachesTheFirstPageOnceAsCommand51) {
    // The command is placed in the shared state before any frame opens, because the first page
    // takes it from there.
    state->CommandPacket().SetNumber(u"GBN", 9000);
    state->CommandPacket().SetNumber(u"CMD", 51);
    state->CommandPacket().SetValue(u"URI", u"chat?seq=\"7\"");
    CMyBrowserFrame* first = Open(u"<TP>1</TP>", 0);
    desktop.AdvanceBy(1000);
    CMyBrowserFrame* second = Open(u"<TP>2</TP>", 0);
    // The packet travels inside a script string literal, so the quotes around 7 arrive with a
    // backslash before them.
    const std::u16string expected =
        u"JSRecv(\"<PKT><GBN>9000</GBN><CMD>51</CMD><URI>chat?seq=\\\"7\\\"</URI></PKT>\")";
    desktop.AdvanceBy(4005);  // 10 ms + 2000 ms + 3000 ms after the first was made
    EXPECT_THAT(Scripts(*first), IsEmpty());
    // The first frame is now 5015 ms old, just past the 5010 ms at which the command is due.
    desktop.AdvanceBy(10);
    EXPECT_THAT(Scripts(*first), ElementsAre(expected));
    // Delivery takes the address out of the shared packet, so a later frame finds none to send.
    EXPECT_FALSE(state->CommandPacket().Contains(u"URI"));
    // The second frame was made 1000 ms later, so its own 5010 ms end at 6010 ms on this clock,
    // well within this step.
    desktop.AdvanceBy(9000);
    EXPECT_THAT(Scripts(*first), ElementsAre(expected));
    EXPECT_THAT(Scripts(*second), IsEmpty());
}

// The page's view of `frame`'s browser: where the desktop's keys reach the page.
HWND PageViewOf(const CefRefPtr<ScriptedBrowser>& browser) {
    // GW_CHILD gives the child at the top of the Z order; without a browser the answer is null.
    return browser ? GetWindow(browser->GetHost()->GetWindowHandle(), GW_CHILD) : nullptr;
}

TEST_F(CMyBrowserFrameTest, TheActiveChatWindowsPageHasTheKeyboardWithoutAClick) {
    // Shown before its browser exists: the focus waits in the view for the browser.
    CMyBrowserFrame* first = Open(u"<TP>2</TP>");
    ASSERT_TRUE(first);
    EXPECT_EQ(desktop.FocusWindow(), PageViewOf(BrowserOf(*first)));
    EXPECT_TRUE(BrowserOf(*first)->PageFocused());

    CMyBrowserFrame* second = Open(u"<TP>2</TP>");
    ASSERT_TRUE(second);
    EXPECT_EQ(desktop.FocusWindow(), PageViewOf(BrowserOf(*second)));
    EXPECT_TRUE(BrowserOf(*second)->PageFocused());
    // The keyboard belongs to one page at a time, so opening the second window takes it from the
    // first.
    EXPECT_FALSE(BrowserOf(*first)->PageFocused());

    // Activated again with its browser there, the first takes the keyboard back at once.
    SetActiveWindow(first->GetSafeHwnd());
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.FocusWindow(), PageViewOf(BrowserOf(*first)));
    EXPECT_TRUE(BrowserOf(*first)->PageFocused());
    EXPECT_FALSE(BrowserOf(*second)->PageFocused());
    // A typed key shows where input really arrives, beyond what the focus state reports.
    desktop.TypeText(u"a");
    desktop.RunUntilIdle();
    EXPECT_THAT(BrowserOf(*first)->InputGiven(), ::testing::Not(IsEmpty()));
    EXPECT_THAT(BrowserOf(*second)->InputGiven(), IsEmpty());
}

TEST_F(CMyBrowserFrameTest, DeliverPacketRunsTheDeliveryScriptAtOnce) {
    CMyBrowserFrame* frame = Open(u"");
    ASSERT_TRUE(frame);
    // The text holds a quote, a backslash and a line break. Unescaped, each would end or change
    // the script's string literal, so the expected script has a backslash form for all three.
    frame->DeliverPacket(PacketText(u"<PKT><GBN>5</GBN><MSG>a\"b\\c\n</MSG></PKT>"));
    // One millisecond is enough, so this delivery does not wait for the start-up timers.
    desktop.AdvanceBy(1);
    EXPECT_THAT(Scripts(*frame),
                ElementsAre(u"JSRecv(\"<PKT><GBN>5</GBN><MSG>a\\\"b\\\\c\\n</MSG></PKT>\")"));
    const auto& script = BrowserOf(*frame)->ExecutedScripts().back();
    EXPECT_EQ(script.scriptUrl, u"http://127.0.0.1/");
    EXPECT_EQ(script.startLine, 0);
}

class FollowTest : public CMyBrowserFrameTest {
protected:
    // An opener at (100, 100) 400 × 600 and its attached side window, as CMD 20 links them.
    void SetUp() override {
        // The base fixture has to be set up first, since Open works on what it prepares.
        CMyBrowserFrameTest::SetUp();
        opener = Open(u"<TP>2</TP><XX>100</XX><YY>100</YY><DLGTIT>room</DLGTIT>");
        // The left edge 496 is the opener's right edge, 500, less the 4 pixels of the sizing
        // frame, so the two windows overlap by one frame width.
        side = Open(u"<TP>4</TP><XX>496</XX><YY>100</YY><DLGTIT>room,s</DLGTIT>");
        ASSERT_TRUE(opener && side);
        // The link goes both ways: the side window knows its opener and whether to follow, and the
        // opener holds the side window's handle to move or close it.
        side->m_hOpener = *opener;
        side->m_bFollow = TRUE;
        opener->m_hAttachedChild = *side;
    }
    CMyBrowserFrame* opener = nullptr;
    CMyBrowserFrame* side = nullptr;
};

TEST_F(FollowTest, TheSideWindowMovesToTheOpenersRightEdge) {
    opener->SetWindowPos(nullptr, 300, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    desktop.AdvanceBy(10);
    // 300 + 400 - 4 = 696 and the top is copied from the opener; the side window keeps its 400 ×
    // 600 size.
    EXPECT_EQ(WindowRect(*side), (RECT{696, 50, 1096, 650}));
    // Dragged by its page (CMD 10), the opener takes the side window along the way.
    const POINT grab{400, 300};
    desktop.MoveMouse(grab);
    desktop.Press(win32::MouseButton::Left);
    desktop.RunUntilIdle();
    // Posted for the same reason as in DragEdge: the moving loop lasts until the button is
    // released.
    PostMessageW(*opener, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    desktop.MoveMouse(POINT{grab.x + 30, grab.y + 10}, 10);
    desktop.MoveMouse(POINT{grab.x + 60, grab.y + 20}, 100);
    desktop.Release(win32::MouseButton::Left, 100);
    desktop.AdvanceBy(300);
    // The drag adds 60 and 20 in all, putting the opener at (360, 70) and the side window at 360 +
    // 396 = 756.
    EXPECT_EQ(WindowRect(*side), (RECT{756, 70, 1156, 670}));
}

TEST_F(FollowTest, TheSideWindowStaysWhereFollowingIsOffOrWouldLeaveTheDesktop) {
    side->m_bFollow = FALSE;
    opener->SetWindowPos(nullptr, 300, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    desktop.AdvanceBy(10);
    EXPECT_EQ(WindowRect(*side).left, 496);

    side->m_bFollow = TRUE;
    // Its bottom-right corner would be far right of the desktop.
    opener->SetWindowPos(nullptr, 1520, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    desktop.AdvanceBy(10);
    EXPECT_EQ(WindowRect(*side).left, 496);
    // On the desktop's right edge is outside it too (the edge is excluded).
    opener->SetWindowPos(nullptr, 1124, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    desktop.AdvanceBy(10);
    EXPECT_EQ(WindowRect(*side).left, 496);
    // One pixel further left is enough: the side window would span 1519 to 1919, which ends inside
    // the 1920-pixel desktop, whereas from 1124 its right edge came to exactly 1920.
    opener->SetWindowPos(nullptr, 1123, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    desktop.AdvanceBy(10);
    EXPECT_EQ(WindowRect(*side).left, 1519);
}

TEST_F(FollowTest, AGoneOpenerIsIgnoredAndClosingTheOpenerClosesTheSideWindow) {
    // The handle is copied first because the frame object may not outlive its window; IsWindow
    // needs only the handle.
    const HWND sideWindow = *side;
    opener->SendMessage(WM_CLOSE);
    desktop.AdvanceBy(10);
    EXPECT_FALSE(IsWindow(sideWindow));
    // Both the opener and the side window report their end to the controller.
    EXPECT_EQ(controller.removed.size(), 2u);
}

TEST_F(CMyBrowserFrameTest, OpacityIsHeldBetween20And100Percent) {
    CMyBrowserFrame* frame = Open(u"");
    ASSERT_TRUE(frame);
    struct Case {
        int percent;
        bool layered;
        BYTE alpha;
    };
    // One frame goes through all the values, so the layered style has to switch on and off again.
    // From 100 upwards it is removed and alpha is 255; below that the percentage is held to at
    // least 20 and scaled, so 10 gives 51 and 99 gives 252.
    for (const Case& c : {Case{10, true, 51}, Case{50, true, 127}, Case{250, false, 255},
                          Case{1, true, 51}, Case{100, false, 255}, Case{99, true, 252}}) {
        frame->SetOpacity(c.percent);
        const auto info = *desktop.Info(*frame);
        EXPECT_EQ(info.layered, c.layered) << c.percent;
        EXPECT_EQ(info.alpha, c.alpha) << c.percent;
    }
    // The frame remembers the last percentage it was given, here 99.
    EXPECT_EQ(frame->GetOpacity(), 99);
}

TEST_F(CMyBrowserFrameTest, ClosingSavesTheGeometryOfChatRoomsAndTradingPages) {
    CMyBrowserFrame* room = Open(u"<TP>2</TP><XX>100</XX><YY>50</YY>");
    ASSERT_TRUE(room);
    const HWND roomWindow = *room;
    room->SetOpacity(50);
    room->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(roomWindow));
    // The empty fallback would come back if nothing were stored, so a match proves that closing
    // saved the geometry.
    EXPECT_EQ(Profile().WindowPlacement(PlacedWindow::ChatRoom, {}),
              (Placement{100, 50, 400, 600}));
    desktop.AdvanceBy(10);
    EXPECT_THAT(controller.removed, ElementsAre(roomWindow));

    CMyBrowserFrame* again = Open(u"<TP>2</TP>");
    EXPECT_EQ(WindowRect(*again), (RECT{100, 50, 500, 650}));
    // Closing while minimised must not replace the stored geometry with that of the minimised
    // window.
    again->ShowWindow(SW_MINIMIZE);
    again->SendMessage(WM_CLOSE);
    EXPECT_EQ(Profile().WindowPlacement(PlacedWindow::ChatRoom, {}),
              (Placement{100, 50, 400, 600}));

    CMyBrowserFrame* trader = Open(u"<TP>5</TP>");
    // Position and size both differ from the kind's default of (0, 0) and 1295 × 800, so the saved
    // values can only come from the window as it was when closed.
    trader->SetWindowPos(nullptr, 7, 8, 1300, 900, SWP_NOZORDER);
    trader->SendMessage(WM_CLOSE);
    EXPECT_EQ(Profile().WindowPlacement(PlacedWindow::TraderPage, {}),
              (Placement{7, 8, 1300, 900}));

    for (const char16_t* kind : {u"<TP>7</TP>", u"<TP>3</TP>", u"<TP>1</TP>"}) {
        CMyBrowserFrame* other = Open(kind + std::u16string(u"<XX>1</XX><YY>2</YY>"));
        other->SendMessage(WM_CLOSE);
    }
    // The fallback coming back unchanged shows that nothing was stored for this kind; the chat
    // room's entry also survives the other windows closing.
    EXPECT_EQ(Profile().WindowPlacement(PlacedWindow::Live, {9, 9, 9, 9}), (Placement{9, 9, 9, 9}));
    EXPECT_EQ(Profile().WindowPlacement(PlacedWindow::ChatRoom, {}),
              (Placement{100, 50, 400, 600}));
}

TEST_F(CMyBrowserFrameTest, TheBorderColourIsReadOnlyWhenThePacketNamesIt) {
    struct Case {
        std::u16string fields;
        COLORREF colour;
    };
    // Without the word the colour stays the default grey. The third packet has it only in its
    // title: that already counts as naming it, and as there is no such field to read the colour is
    // 0.
    for (const Case& c : {Case{u"", RGB(64, 64, 64)}, Case{u"<BORDERCOLOR>255</BORDERCOLOR>", 255},
                          Case{u"<DLGTIT>BORDERCOLOR</DLGTIT>", 0}}) {
        CMyBrowserFrame* frame = Open(u"<TP>5</TP>" + c.fields);
        EXPECT_EQ(frame->GetBorderColor(), c.colour);
        frame->DestroyWindow();
    }
}

TEST_F(CMyBrowserFrameTest, ATradingProgramPagePaintsItsFrameBandInTheBorderColour) {
    // Three different channel values, so swapped channels would show. The packet carries the
    // colour as one number: 10 + 200 × 256 + 30 × 65536 = 2017290.
    constexpr COLORREF kBand = RGB(10, 200, 30);
    const std::u16string fields =
        u"<BORDERCOLOR>" + Decimal(static_cast<int>(kBand)) + u"</BORDERCOLOR><XGAP>-3</XGAP>";
    // At (0, 0, 1295, 800): XGAP -3 uncovers 3 of the band's 4 pixels at the left, the top
    // and the right; the bottom stays cut by YGAP.
    CMyBrowserFrame* page = Open(u"<TP>5</TP>" + fields);
    ASSERT_TRUE(page);
    // The region runs from 1 to 1294 across and from 1 to 795 down. The visible band is therefore
    // pixels 1 to 3 at the left and top and 1291 to 1293 at the right.
    for (const POINT p : {POINT{1, 400}, POINT{3, 400}, POINT{600, 1}, POINT{600, 3},
                          POINT{1291, 400}, POINT{1293, 400}}) {
        EXPECT_EQ(desktop.Pixel(p.x, p.y), kBand) << p.x << "," << p.y;
    }
    EXPECT_NE(desktop.Pixel(4, 400), kBand) << "the view begins inside the band";
    EXPECT_EQ(desktop.Pixel(0, 400), win32::kDesktopBackground) << "cut by the region";
    // Row 797 lies below the region's bottom at 800 - 4 - 1 = 795, so the desktop shows through.
    EXPECT_EQ(desktop.Pixel(600, 797), win32::kDesktopBackground);

    // Activation paints the band again, in place of the default frame.
    {
        CWindowDC dc(page);
        // Another colour is painted over the whole window first, and checked, so that the band's
        // colour found afterwards can only come from a new painting.
        dc.FillSolidRect(0, 0, 1295, 800, RGB(1, 2, 3));
    }
    ASSERT_EQ(desktop.Pixel(2, 400), RGB(1, 2, 3));
    // TRUE is the answer that lets the activation change go ahead, so painting the band must not
    // swallow it.
    EXPECT_TRUE(page->SendMessage(WM_NCACTIVATE, FALSE));
    EXPECT_EQ(desktop.Pixel(2, 400), kBand);
    page->DestroyWindow();

    // Other kinds keep the default frame.
    CMyBrowserFrame* plain = Open(u"<XX>0</XX><YY>0</YY>" + fields);
    ASSERT_TRUE(plain);
    EXPECT_NE(desktop.Pixel(2, 300), kBand);
    // Not the desktop's colour either: the gap does uncover this pixel, and the default frame has
    // been painted there.
    EXPECT_NE(desktop.Pixel(2, 300), win32::kDesktopBackground);
}

}  // namespace
}  // namespace lumeno::testing
