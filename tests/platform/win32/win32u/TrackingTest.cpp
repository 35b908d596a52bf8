/*
 * Plays scripted mouse and keyboard input on a virtual desktop and checks where windows end up and
 * which messages they get: the loop that moves and sizes a window, hit testing of the frame, and
 * the routing of clicks, capture, keys, wheel and cursor shape. Input calls queue their steps, and
 * running the desktop's loop delivers them. A drag must therefore be queued up to the release
 * before the loop runs, because tracking takes place inside that run. Tests clear the log after
 * their setup so that it holds just the part they examine.
 */
#include <algorithm>
#include <tuple>

#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {
namespace {

using Seq = std::vector<std::string>;

RECT WindowRectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

class TrackingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A chat-window-like frame: no caption, a sizing frame, 400 x 600 at (1000, 300).
        hwnd = Make(
            WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE,
            WS_EX_DLGMODALFRAME, {1000, 300, 1400, 900});
        // Creation messages are delivered and dropped here, so the log of a tracking test starts
        // with its own input.
        desktop.RunUntilIdle();
        ClearLog();
    }
    // Starts tracking as the system does from a page: the button is held over the window,
    // the capture released, then WM_NCLBUTTONDOWN posted with the hit-test code.
    void StartTracking(LRESULT hit, POINT pressAt) {
        // The loop must run before ReleaseCapture so that the press has been delivered and the
        // button counts as held; tracking does not start without it. The posted message stays in
        // the queue on return, which lets the caller add moves and the release first. Its lParam
        // is 0, yet travel is measured from pressAt, so the press point does not come from the
        // message.
        desktop.MoveMouse(pressAt);
        desktop.Press(MouseButton::Left);
        desktop.RunUntilIdle();
        ReleaseCapture();
        PostMessageW(hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), 0);
    }
    HWND hwnd = nullptr;
};

// travel is the whole way of the mouse from the press point, and expected is the window rectangle
// after the release, in screen coordinates.
struct SizeCase {
    const char* name;
    LRESULT hit;
    POINT travel;
    RECT expected;
};

class SizeTracking : public TrackingTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTracking, EdgesFollowTheMouseHeldToTheMinimumTrackingSize) {
    const SizeCase& c = GetParam();
    answers[WM_GETMINMAXINFO] = [](HWND, UINT, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // Answers with a minimum of 300 x 500, below the starting 400 x 600, so an edge can move
        // in by 100 before it is held.
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {300, 500};
        return 0;
    };
    // The press is in the middle of the window for every case, so the posted hit-test code, not
    // the cursor position, selects the edges that move.
    StartTracking(c.hit, {1200, 600});
    // Goes halfway first: the result must depend on the total travel and not add up the two moves.
    desktop.MoveMouse({1200 + c.travel.x / 2, 600 + c.travel.y / 2});
    desktop.MoveMouse({1200 + c.travel.x, 600 + c.travel.y});
    desktop.Release(MouseButton::Left);
    desktop.RunUntilIdle();
    EXPECT_EQ(WindowRectOf(hwnd), c.expected);
    // The capture taken for tracking must be given back when the button is released.
    EXPECT_EQ(GetCapture(), nullptr);
}

// A held edge stops where the opposite one leaves the minimum. LeftHeldAtMinimum would take the
// left edge to 1300, a width of 100, so it stays at 1400 - 300 = 1100. TopHeldAtMinimum would
// reach 550 and stays at 900 - 500 = 400. In TopRightHeld the right edge stops at 1300 while the
// top still follows to 290: the two directions are limited separately.
INSTANTIATE_TEST_SUITE_P(
    Edges, SizeTracking,
    ::testing::Values(SizeCase{"Move", HTCAPTION, {-50, 30}, {950, 330, 1350, 930}},
                      SizeCase{"Right", HTRIGHT, {40, 40}, {1000, 300, 1440, 900}},
                      SizeCase{"LeftHeldAtMinimum", HTLEFT, {300, 0}, {1100, 300, 1400, 900}},
                      SizeCase{"TopHeldAtMinimum", HTTOP, {0, 250}, {1000, 400, 1400, 900}},
                      SizeCase{"BottomRight", HTBOTTOMRIGHT, {-20, 50}, {1000, 300, 1380, 950}},
                      SizeCase{"TopLeft", HTTOPLEFT, {-10, -20}, {990, 280, 1400, 900}},
                      SizeCase{"TopRightHeld", HTTOPRIGHT, {-500, -10}, {1000, 290, 1300, 900}},
                      SizeCase{"BottomLeft", HTBOTTOMLEFT, {5, 5}, {1005, 300, 1400, 905}},
                      SizeCase{"Bottom", HTBOTTOM, {0, -400}, {1000, 300, 1400, 800}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackingTest, AMoveSendsItsMessagesInOrder) {
    StartTracking(HTCAPTION, {1200, 600});
    desktop.MoveMouse({1210, 600});
    desktop.Release(MouseButton::Left);
    desktop.RunUntilIdle();
    // The log was last cleared in SetUp, so the list opens with the move and press made by
    // StartTracking. The release brings no LBUTTONUP, because the tracking loop consumes it.
    Seq seen = Names(Messages(hwnd));
    // These two accompany mouse input and would only clutter the order examined here.
    seen.erase(std::remove(seen.begin(), seen.end(), "SETCURSOR"), seen.end());
    seen.erase(std::remove(seen.begin(), seen.end(), "NCHITTEST"), seen.end());
    // The release places the window where the last move left it: nothing changes, so no
    // WM_WINDOWPOSCHANGED follows its WM_WINDOWPOSCHANGING.
    EXPECT_EQ(seen, (Seq{"MOUSEMOVE", "LBUTTONDOWN", "NCLBUTTONDOWN", "SYSCOMMAND", "GETMINMAXINFO",
                         "ENTERSIZEMOVE", "MOVING", "WINDOWPOSCHANGING", "WINDOWPOSCHANGED", "MOVE",
                         "MOVING", "WINDOWPOSCHANGING", "CAPTURECHANGED", "EXITSIZEMOVE"}));
}

TEST_F(TrackingTest, TheWindowMayChangeTheProposedRectangle) {
    answers[WM_MOVING] = [](HWND, UINT, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        RECT* r = reinterpret_cast<RECT*>(l);
        // The mouse travels by (-100, -100), so the proposal is {900, 200, 1300, 800}. Shifting it
        // down by 300 - 200 = 100 gives {900, 300, 1300, 900}: the horizontal move stays, the
        // vertical one is undone.
        OffsetRect(r, 0, 300 - r->top);  // keeps the top where it was
        return TRUE;
    };
    StartTracking(HTCAPTION, {1200, 600});
    desktop.MoveMouse({1100, 500});
    desktop.Release(MouseButton::Left);
    desktop.RunUntilIdle();
    EXPECT_EQ(WindowRectOf(hwnd), (RECT{900, 300, 1300, 900}));
}

TEST_F(TrackingTest, TimersKeepFiringDuringTheLoop) {
    int ticks = 0;
    answers[WM_TIMER] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        ++ticks;
        return 0;
    };
    SetTimer(hwnd, 1, 100, nullptr);
    StartTracking(HTRIGHT, {1200, 600});
    // The move comes after 250 ms and the release 250 ms later, so the loop lasts 500 ms. A 100 ms
    // timer fires five times in it, the last at the moment of the release, and the right edge goes
    // from 1400 to 1450.
    desktop.MoveMouse({1250, 600}, 250);
    desktop.Release(MouseButton::Left, 250);
    desktop.RunUntilIdle();
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(WindowRectOf(hwnd).right, 1450);
}

TEST_F(TrackingTest, NoLoopWithoutTheButtonOrWithoutASizingFrame) {
    // The button is up, so the message must not start a loop; one that did would wait for a
    // release that never comes.
    PostMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    desktop.RunUntilIdle();
    EXPECT_EQ(GetCapture(), nullptr);
    // Without WS_THICKFRAME the window cannot be sized, even with the button held and HTLEFT
    // posted. The steps of StartTracking are repeated by hand because that method posts to hwnd.
    HWND fixed = Make(WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100});
    desktop.MoveMouse({50, 50});
    desktop.Press(MouseButton::Left);
    desktop.RunUntilIdle();
    ReleaseCapture();
    PostMessageW(fixed, WM_NCLBUTTONDOWN, HTLEFT, 0);
    desktop.MoveMouse({10, 50});
    desktop.Release(MouseButton::Left);
    desktop.RunUntilIdle();
    EXPECT_EQ(WindowRectOf(fixed), (RECT{0, 0, 100, 100}));
}

struct HitCase {
    const char* name;
    POINT at;
    LRESULT expected;
};

class HitTest : public TrackingTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, DefaultHitTestFindsFrameEdgesAndClient) {
    const HitCase& c = GetParam();
    // MAKELPARAM packs each screen coordinate into 16 bits, so the points must fit a signed 16-bit
    // value.
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.expected);
}

// The window covers x from 1000 to 1399 and y from 300 to 899. Corners reach along the edges:
// (1398, 310) is 10 below the top and still TopRight, and (1010, 898) is 10 from the left and
// still BottomLeft, while halfway along, at (1398, 600), the same frame is plain Right.
INSTANTIATE_TEST_SUITE_P(Points, HitTest,
                         ::testing::Values(HitCase{"Client", {1200, 600}, HTCLIENT},
                                           HitCase{"Outside", {10, 10}, HTNOWHERE},
                                           HitCase{"Left", {1001, 600}, HTLEFT},
                                           HitCase{"Right", {1398, 600}, HTRIGHT},
                                           HitCase{"Top", {1200, 301}, HTTOP},
                                           HitCase{"Bottom", {1200, 898}, HTBOTTOM},
                                           HitCase{"TopLeft", {1001, 301}, HTTOPLEFT},
                                           HitCase{"TopRight", {1398, 310}, HTTOPRIGHT},
                                           HitCase{"BottomLeft", {1010, 898}, HTBOTTOMLEFT},
                                           HitCase{"BottomRight", {1399, 899}, HTBOTTOMRIGHT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackingTest, DraggingTheFrameEdgeWithTheMouseResizesThroughTheDefaultProcedure) {
    // Nothing is posted by hand here: the press lands on the right frame, and the default
    // procedure has to find the edge and start the sizing itself. The 100 of travel takes the
    // right edge from 1400 to 1500.
    desktop.Drag({1398, 600}, {1498, 600}, 4);
    desktop.RunUntilIdle();
    EXPECT_EQ(WindowRectOf(hwnd), (RECT{1000, 300, 1500, 900}));
}

class InputTest : public WindowTest {};

TEST_F(InputTest, ClicksGoToTheFrontWindowUnderTheCursorInClientCoordinates) {
    HWND back = Make(WS_POPUP | WS_VISIBLE, 0, {0, 0, 300, 300});
    HWND front = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, {100, 100, 200, 200});
    desktop.RunUntilIdle();
    ClearLog();
    desktop.Click(MouseButton::Left, {150, 160});
    // This point is outside front, so the click falls on back.
    desktop.Click(MouseButton::Right, {20, 30});
    desktop.RunUntilIdle();
    std::vector<std::pair<HWND, std::string>> posted;
    for (const Logged& l : log) {
        // Leaves out hit testing, cursor and activation messages, which are not part of the
        // routing checked.
        if (l.message >= WM_MOUSEFIRST && l.message <= WM_MOUSELAST)
            posted.push_back({l.hwnd, Name(l.message)});
    }
    EXPECT_EQ(posted, (std::vector<std::pair<HWND, std::string>>{{front, "MOUSEMOVE"},
                                                                 {front, "LBUTTONDOWN"},
                                                                 {front, "LBUTTONUP"},
                                                                 {back, "MOUSEMOVE"},
                                                                 {back, "RBUTTONDOWN"},
                                                                 {back, "RBUTTONUP"}}));
    for (const Logged& l : log) {
        if (l.hwnd == front && l.message == WM_LBUTTONDOWN) {
            // front starts at (100, 100) and its border is 1 wide, so the client area starts at
            // (101, 101) and the click at (150, 160) becomes (49, 59).
            EXPECT_EQ(GET_X_LPARAM(l.lParam), 49);
            EXPECT_EQ(GET_Y_LPARAM(l.lParam), 59);
            EXPECT_EQ(l.wParam, MK_LBUTTON);
        }
    }
    EXPECT_EQ(GetForegroundWindow(), back);  // the click on the back window activated it
}

TEST_F(InputTest, RegionsLetClicksThroughAndCaptureTakesEverything) {
    HWND back = Make(WS_POPUP | WS_VISIBLE, 0, {0, 0, 300, 300});
    HWND front = Make(WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100});
    // The window owns the region after this call, so the test must not delete it. The point (5, 5)
    // clicked below is inside front's rectangle but outside its region.
    SetWindowRgn(front, CreateRectRgn(10, 10, 90, 90), FALSE);
    desktop.RunUntilIdle();
    ClearLog();
    desktop.Click(MouseButton::Left, {5, 5});
    desktop.RunUntilIdle();
    const Seq toFront = Names(Messages(front));
    EXPECT_EQ(std::count(toFront.begin(), toFront.end(), "LBUTTONDOWN"), 0);
    const Seq toBack = Names(Messages(back));
    EXPECT_EQ(std::count(toBack.begin(), toBack.end(), "LBUTTONDOWN"), 1);
    SetCapture(front);
    desktop.RunUntilIdle();
    ClearLog();
    // This point is over back alone, yet the capture sends the move to front. With a capture there
    // is no NCHITTEST or SETCURSOR either.
    desktop.MoveMouse({250, 250});
    desktop.RunUntilIdle();
    EXPECT_EQ(Names(Messages(front)), (Seq{"MOUSEMOVE"}));
    EXPECT_TRUE(Messages(back).empty());
    ReleaseCapture();
    // The loop has not run since ReleaseCapture, so CAPTURECHANGED is sent directly and not
    // queued. The log was not cleared, hence the earlier MOUSEMOVE.
    EXPECT_EQ(Names(Messages(front)), (Seq{"MOUSEMOVE", "CAPTURECHANGED"}));
}

TEST_F(InputTest, NoActivateWindowsAreNotActivatedByClicks) {
    HWND active = Make(WS_POPUP | WS_VISIBLE, 0, {500, 500, 600, 600});
    HWND popup = Make(WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE, {0, 0, 100, 100});
    desktop.RunUntilIdle();
    ClearLog();
    desktop.Click(MouseButton::Left, {50, 50});
    desktop.RunUntilIdle();
    EXPECT_EQ(GetForegroundWindow(), active);
    // The popup still gets the full click: move, press and release, each after its own hit test
    // and cursor message, but no activation.
    EXPECT_EQ(Names(Messages(popup)),
              (Seq{"NCHITTEST", "SETCURSOR", "MOUSEMOVE", "NCHITTEST", "SETCURSOR", "LBUTTONDOWN",
                   "NCHITTEST", "SETCURSOR", "LBUTTONUP"}));
}

TEST_F(InputTest, MouseLeaveArrivesOnceAfterTrackMouseEvent) {
    HWND h = Make(WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100});
    desktop.MoveMouse({50, 50});
    desktop.RunUntilIdle();
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, h, HOVER_DEFAULT};
    ASSERT_TRUE(_TrackMouseEvent(&tme));
    desktop.MoveMouse({60, 60});
    desktop.RunUntilIdle();
    ClearLog();
    // Leaves, returns and leaves again. The request is used up by the first leave, so the second
    // exit brings no other MOUSELEAVE.
    desktop.MoveMouse({150, 150});
    desktop.MoveMouse({50, 50});
    desktop.MoveMouse({150, 150});
    desktop.RunUntilIdle();
    EXPECT_EQ(Names(Messages(h)), (Seq{"MOUSELEAVE", "NCHITTEST", "SETCURSOR", "MOUSEMOVE"}));
    desktop.MoveMouse({500, 500});
    desktop.RunUntilIdle();
    ClearLog();
    ASSERT_TRUE(TrackMouseEvent(&tme));  // not over the window: the leave comes at once
    desktop.RunUntilIdle();
    EXPECT_EQ(Names(Messages(h)), (Seq{"MOUSELEAVE"}));
}

TEST_F(InputTest, KeysAndTextGoToTheFocusAndTheWheelToTheWindowUnderTheCursor) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, {0, 0, 300, 300});
    HWND child = Make(WS_CHILD | WS_VISIBLE, 0, {10, 10, 110, 110}, top);
    HWND other = Make(WS_POPUP | WS_VISIBLE, 0, {400, 0, 500, 100});
    SetForegroundWindow(top);
    SetFocus(child);
    desktop.RunUntilIdle();
    ClearLog();
    desktop.KeyDown(VK_RETURN);
    desktop.KeyUp(VK_RETURN);
    desktop.KeyDown(VK_LEFT);
    // Each WM_CHAR carries one UTF-16 unit: the Hangul syllable is the single unit AC00, the emoji
    // the surrogate pair D83D, DE00.
    desktop.TypeText(u"가😀");
    // The focus is in child, so this notch shows that the wheel follows the cursor and not the
    // focus.
    desktop.Wheel({450, 50}, -WHEEL_DELTA);
    desktop.Wheel({50, 50}, WHEEL_DELTA);
    // The program's loop translates what it takes.
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
        // Translation turns the Return key into a CHAR. The left arrow has no character and yields
        // none.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    std::vector<std::tuple<HWND, std::string, WPARAM>> seen;
    for (const Logged& l : log) {
        // Keeps queued messages; the wheel message that the child passes on to its parent is sent,
        // and is checked separately below.
        if (l.posted && (l.message == WM_KEYDOWN || l.message == WM_KEYUP || l.message == WM_CHAR ||
                         l.message == WM_MOUSEWHEEL)) {
            seen.emplace_back(
                l.hwnd, Name(l.message),
                l.message == WM_MOUSEWHEEL ? GET_WHEEL_DELTA_WPARAM(l.wParam) : l.wParam);
        }
    }
    using Row = std::tuple<HWND, std::string, WPARAM>;
    // The delta is a signed 16-bit value that widens to a very large unsigned WPARAM. The same
    // conversion here makes the two sides equal.
    const auto down = static_cast<WPARAM>(-WHEEL_DELTA);
    EXPECT_EQ(seen, (std::vector<Row>{
                        Row{child, "KEYDOWN", VK_RETURN}, Row{child, "CHAR", u'\r'},  // translated
                        Row{child, "KEYUP", VK_RETURN}, Row{child, "KEYDOWN", VK_LEFT},
                        Row{child, "CHAR", 0xAC00}, Row{child, "CHAR", 0xD83D},
                        Row{child, "CHAR", 0xDE00}, Row{other, "MOUSEWHEEL", down},
                        Row{child, "MOUSEWHEEL", WHEEL_DELTA}}));
    // Unhandled, the child's wheel reaches its parent, with the cursor in screen coordinates.
    const auto toTop = std::find_if(log.begin(), log.end(), [&](const Logged& l) {
        return l.hwnd == top && l.message == WM_MOUSEWHEEL;
    });
    ASSERT_NE(toTop, log.end());
    EXPECT_FALSE(toTop->posted);
    // child starts at (10, 10), so client coordinates would have been 40; 50 shows that they were
    // not converted.
    EXPECT_EQ(GET_X_LPARAM(toTop->lParam), 50);
    EXPECT_EQ(GET_Y_LPARAM(toTop->lParam), 50);
    // Without a focus the keys go to the active window.
    SetFocus(nullptr);
    // Drops the messages caused by taking the focus away. The key is not released below, so no
    // KEYUP follows.
    ClearLog();
    desktop.KeyDown(VK_TAB);
    desktop.RunUntilIdle();
    EXPECT_EQ(Names(Messages(top)), (Seq{"KEYDOWN", "CHAR"}));
}

TEST_F(InputTest, ClassCursorIsSetOverTheClientAreaAndHandledSetCursorKeepsTheShape) {
    HWND h = Make(WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 0, {0, 0, 200, 200});
    desktop.MoveMouse({100, 100});
    desktop.MoveMouse({1, 100});
    desktop.RunUntilIdle();
    // (100, 100) is in the client area and gives the class's arrow; (1, 100) is on the left frame
    // and gives the horizontal sizing shape.
    EXPECT_EQ(desktop.CursorChanges(), (std::vector<HCURSOR>{LoadCursorW(nullptr, IDC_ARROW),
                                                             LoadCursorW(nullptr, IDC_SIZEWE)}));
    answers[WM_SETCURSOR] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return TRUE;
    };
    desktop.MoveMouse({100, 100});
    desktop.RunUntilIdle();
    // Back over the client area the arrow would be a third change, but the handler's TRUE keeps
    // the default procedure from setting it.
    EXPECT_EQ(desktop.CursorChanges().size(), 2u);
    (void)h;
}

}  // namespace
}  // namespace lumeno::win32::testing
