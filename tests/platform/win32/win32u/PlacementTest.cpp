/*
 * Pins down how the simulated desktop places windows: frame and client sizes, moves, front-to-back
 * order, minimised and maximised states, regions and layered opacity. A test makes a window, acts
 * on it through Win32 calls, then reads back its rectangle, the order held by desktop, or the log
 * of messages the window received. Tables of cases cover the areas where flags or commands
 * combine. Creation and activation write to the same log, so tests that compare it clear it just
 * before the call they check.
 */
#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {
namespace {

using Seq = std::vector<std::string>;

RECT WindowRectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

// Left and top of a client rectangle are 0, so its right and bottom serve as width and height in
// the tests below.
RECT ClientRectOf(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return r;
}

struct FrameCase {
    const char* name;
    DWORD style;
    DWORD exStyle;
    // Sums of the parts a style adds. A sizing frame of 4 and a client edge of 2 make 6 on each
    // side, and the same frame above a caption of 23 makes a top of 27.
    RECT insets;  // left, top, right, bottom
};

class FrameTest : public WindowTest, public ::testing::WithParamInterface<FrameCase> {};

// Checks the insets in both directions: window to client by subtraction, and client back to window
// through AdjustWindowRectEx. In the Caption case the 400 by 300 window loses 3 + 3 across and 26
// + 3 down, which leaves 394 by 271, and adjusting that must give 400 by 300 again.
TEST_P(FrameTest, ClientAreaAndAdjustWindowRectFollowTheStyles) {
    const FrameCase& c = GetParam();
    HWND h = Make(c.style, c.exStyle, {100, 100, 500, 400});
    ASSERT_NE(h, nullptr);
    const RECT client = ClientRectOf(h);
    const RECT w = WindowRectOf(h);
    // Read back from the window because creation can alter the style bits that were asked for, and
    // the adjustment has to use the ones in force.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE));
    EXPECT_EQ(client.right, (w.right - w.left) - c.insets.left - c.insets.right);
    EXPECT_EQ(client.bottom, (w.bottom - w.top) - c.insets.top - c.insets.bottom);
    POINT origin{0, 0};
    // The sizes above show only the sum of opposite insets. The client corner on the screen shows
    // how that sum is split between the sides.
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.x, w.left + c.insets.left);
    EXPECT_EQ(origin.y, w.top + c.insets.top);
    RECT adjusted{0, 0, client.right, client.bottom};
    AdjustWindowRectEx(&adjusted, style, FALSE, ex);
    EXPECT_EQ(adjusted.right - adjusted.left, w.right - w.left);
    EXPECT_EQ(adjusted.bottom - adjusted.top, w.bottom - w.top);
}

// SM_CXFRAME 4, SM_CXDLGFRAME 3, SM_CXBORDER 1, SM_CXEDGE 2, SM_CYCAPTION 23.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrameTest,
    ::testing::Values(
        FrameCase{"PlainPopup", WS_POPUP, 0, {0, 0, 0, 0}},
        FrameCase{"SizingFrame", WS_POPUP | WS_THICKFRAME, WS_EX_DLGMODALFRAME, {4, 4, 4, 4}},
        FrameCase{
            "SizingFrameAndClientEdge", WS_POPUP | WS_THICKFRAME, WS_EX_CLIENTEDGE, {6, 6, 6, 6}},
        FrameCase{"Border", WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
        FrameCase{"Caption", WS_POPUP | WS_CAPTION, 0, {3, 26, 3, 3}},
        FrameCase{"OverlappedWindow", WS_OVERLAPPEDWINDOW, 0, {4, 27, 4, 4}},
        FrameCase{"ToolWindowCaption", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 20, 3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parent's border of 1 puts its client corner at (101, 51), so a child at (10, 20) lands at
// (111, 71) and, being 50 by 50, ends at (161, 121). Its client edge takes 2 from each side,
// leaving 46 by 46 and moving its own client corner to (113, 73).
TEST_F(WindowTest, ChildRectanglesAreRelativeToTheParentClientArea) {
    HWND parent = Make(WS_POPUP | WS_BORDER, 0, {100, 50, 300, 250});
    HWND child = Make(WS_CHILD, WS_EX_CLIENTEDGE, {10, 20, 60, 70}, parent);
    EXPECT_EQ(WindowRectOf(child), (RECT{111, 71, 161, 121}));
    EXPECT_EQ(ClientRectOf(child), (RECT{0, 0, 46, 46}));
    POINT p{111 + 2, 71 + 2};
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

struct MoveCase {
    const char* name;
    UINT flags;
    RECT expected;
    Seq messages;
};

class SetWindowPosFlags : public WindowTest, public ::testing::WithParamInterface<MoveCase> {};

// The window starts as 200 by 100 at (100, 100), and each case asks for 400 by 300 at (10, 20)
// with its flags masking part of that. SWP_NOSIZE keeps 200 by 100, for instance, which gives {10,
// 20, 210, 120}.
TEST_P(SetWindowPosFlags, MoveAndSizeAsTheFlagsSay) {
    const MoveCase& c = GetParam();
    HWND h = Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 200});
    desktop.RunUntilIdle();
    ClearLog();
    // Order and activation are held fixed in all cases, so the messages logged come from the move,
    // the size or the frame alone.
    ASSERT_TRUE(
        SetWindowPos(h, nullptr, 10, 20, 400, 300, c.flags | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(WindowRectOf(h), c.expected);
    EXPECT_EQ(Names(Messages(h)), c.messages);
}

// NCCALCSIZE appears when the size changes or SWP_FRAMECHANGED asks for it, and not for a pure
// move. MOVE and SIZE come after WINDOWPOSCHANGED, each only if that part changed.
INSTANTIATE_TEST_SUITE_P(
    Flags, SetWindowPosFlags,
    ::testing::Values(
        MoveCase{"MoveAndSize",
                 0,
                 {10, 20, 410, 320},
                 {"WINDOWPOSCHANGING", "NCCALCSIZE", "WINDOWPOSCHANGED", "MOVE", "SIZE"}},
        MoveCase{"NoSize",
                 SWP_NOSIZE,
                 {10, 20, 210, 120},
                 {"WINDOWPOSCHANGING", "WINDOWPOSCHANGED", "MOVE"}},
        MoveCase{"NoMove",
                 SWP_NOMOVE,
                 {100, 100, 500, 400},
                 {"WINDOWPOSCHANGING", "NCCALCSIZE", "WINDOWPOSCHANGED", "SIZE"}},
        // Nothing changes: the change is asked about, and not announced.
        MoveCase{"Neither", SWP_NOMOVE | SWP_NOSIZE, {100, 100, 300, 200}, {"WINDOWPOSCHANGING"}},
        MoveCase{"FrameChanged",
                 SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED,
                 {100, 100, 300, 200},
                 {"WINDOWPOSCHANGING", "NCCALCSIZE", "WINDOWPOSCHANGED"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, FrameChangeAppliesAStyleChange) {
    HWND h = Make(WS_POPUP | WS_THICKFRAME, WS_EX_CLIENTEDGE, {0, 0, 200, 200});
    SetWindowLongW(h, GWL_EXSTYLE, GetWindowLongW(h, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
    EXPECT_EQ(ClientRectOf(h).right, 200 - 12);  // unchanged until the frame is recomputed
    // The position and size arguments are ignored under these flags, so only the frame is worked
    // out again. The loss across the width falls from 2 * (4 + 2) = 12 to 2 * 4 = 8.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(ClientRectOf(h).right, 200 - 8);
}

// WM_WINDOWPOSCHANGING hands the receiver a structure it may edit before the move happens. Only x
// is overwritten, so y and the 50 by 50 size stay as asked and the right edge becomes 77 + 50 =
// 127. The handler is installed after creation so that it acts on the MoveWindow call.
TEST_F(WindowTest, PositionChangesSeenInWindowPosChangingAreApplied) {
    HWND h = Make(WS_POPUP, 0, {0, 0, 100, 100});
    answers[WM_WINDOWPOSCHANGING] = [](HWND, UINT, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        reinterpret_cast<WINDOWPOS*>(l)->x = 77;
        return 0;
    };
    MoveWindow(h, 5, 5, 50, 50, TRUE);
    EXPECT_EQ(WindowRectOf(h), (RECT{77, 5, 127, 55}));
}

struct ZCase {
    const char* name;
    int target;  // index of the window moved: windows 0..2 normal, 3..4 topmost
    int after;   // -1 TOP, -2 TOPMOST, -3 NOTOPMOST, -4 BOTTOM, else index of a window
    std::vector<int> expected;  // front to back, taskbar left out
};

// Topmost windows form a band in front of the normal ones, and the order within each band can
// change without mixing the two.
class ZOrderBands : public WindowTest, public ::testing::WithParamInterface<ZCase> {};

TEST_P(ZOrderBands, InsertAfterValuesKeepTopmostWindowsInFront) {
    const ZCase& c = GetParam();
    std::vector<HWND> w;
    for (int i = 0; i < 5; ++i)
        w.push_back(Make(WS_POPUP | WS_VISIBLE, i >= 3 ? WS_EX_TOPMOST : 0));
    // Made in order, each on top of its band: 4 3 | 2 1 0
    HWND after = c.after == -1   ? HWND_TOP
                 : c.after == -2 ? HWND_TOPMOST
                 : c.after == -3 ? HWND_NOTOPMOST
                 : c.after == -4 ? HWND_BOTTOM
                                 : w[static_cast<std::size_t>(c.after)];
    SetWindowPos(w[static_cast<std::size_t>(c.target)], after, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    std::vector<int> order;
    // The desktop's order also holds the taskbar. Turning handles into indices drops whatever is
    // not one of the five windows.
    for (HWND h : desktop.ZOrder()) {
        for (int i = 0; i < 5; ++i) {
            if (w[static_cast<std::size_t>(i)] == h) order.push_back(i);
        }
    }
    EXPECT_EQ(order, c.expected);
}

// HWND_TOP means the front of the window's own band. Placing window 0 after the topmost window 4
// would put it between 4 and 3, so it goes to the front of the normal band instead: 4 3 | 0 2 1.
// HWND_BOTTOM takes window 3 out of the topmost band altogether.
INSTANTIATE_TEST_SUITE_P(
    InsertAfter, ZOrderBands,
    ::testing::Values(ZCase{"TopStaysBelowTopmost", 0, -1, {4, 3, 0, 2, 1}},
                      ZCase{"TopmostJoinsTheBand", 0, -2, {0, 4, 3, 2, 1}},
                      ZCase{"NotTopmostLeavesTheBand", 4, -3, {3, 4, 2, 1, 0}},
                      ZCase{"NotTopmostOnNormalWindowDoesNothing", 0, -3, {4, 3, 2, 1, 0}},
                      ZCase{"BottomLosesTopmost", 3, -4, {4, 2, 1, 0, 3}},
                      ZCase{"AfterASibling", 2, 1, {4, 3, 1, 2, 0}},
                      ZCase{"AfterATopmostStaysInItsBand", 0, 4, {4, 3, 0, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, APositionThatChangesNothingIsAskedAboutButNotAnnounced) {
    HWND h = Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 200});
    desktop.RunUntilIdle();
    struct Case {
        const char* name;
        // HWND_TOP is itself a null handle, so SWP_NOZORDER is what separates "leave the order
        // alone" from "bring to the top".
        HWND insertAfter;
        // Left empty where SWP_NOMOVE and SWP_NOSIZE make the rectangle unused.
        RECT r;
        UINT flags;
        Seq messages;
    };
    const Case cases[] = {
        {"the same rectangle", nullptr, {100, 100, 300, 200}, SWP_NOZORDER, {"WINDOWPOSCHANGING"}},
        {"not topmost already", HWND_NOTOPMOST, {}, SWP_NOMOVE | SWP_NOSIZE, {"WINDOWPOSCHANGING"}},
        {"shown already",
         nullptr,
         {},
         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW,
         {"WINDOWPOSCHANGING"}},
        // To the front of the desktop, before other processes' windows too.
        {"to the top",
         HWND_TOP,
         {},
         SWP_NOMOVE | SWP_NOSIZE,
         {"WINDOWPOSCHANGING", "WINDOWPOSCHANGED"}},
        {"the frame",
         nullptr,
         {},
         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED,
         {"WINDOWPOSCHANGING", "NCCALCSIZE", "WINDOWPOSCHANGED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves all the cases, so the log is emptied each time to keep a case from
        // seeing the messages of the one before.
        ClearLog();
        ASSERT_TRUE(SetWindowPos(h, c.insertAfter, c.r.left, c.r.top, c.r.right - c.r.left,
                                 c.r.bottom - c.r.top, c.flags | SWP_NOACTIVATE));
        EXPECT_EQ(Names(Messages(h)), c.messages);
    }
}

// The window is made without WS_EX_TOPMOST, so the flag read here comes from the SetWindowPos
// calls alone.
TEST_F(WindowTest, TopmostFlagFollowsTheBand) {
    HWND h = Make(WS_POPUP | WS_VISIBLE);
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_TRUE(desktop.Info(h)->topmost);
    SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(desktop.Info(h)->topmost);
}

TEST_F(WindowTest, ActivationBringsToTheFrontAndNoActivateLeavesTheActiveWindow) {
    HWND a = Make(WS_POPUP | WS_VISIBLE);
    // A window created visible is activated, so b takes the foreground from a.
    HWND b = Make(WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetForegroundWindow(), b);
    SetForegroundWindow(a);
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(desktop.ZOrder()[1], a);  // behind the taskbar, which is topmost
    HWND popup = Make(WS_POPUP, WS_EX_NOACTIVATE | WS_EX_LAYERED);
    // The popup joins the front of the topmost band, ahead of the taskbar, while SWP_NOACTIVATE
    // leaves a in the foreground. Order and activation are separate states.
    SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(desktop.ZOrder()[0], popup);
}

struct ShowCase {
    const char* name;
    std::vector<int> commands;
    RECT expected;
    bool iconic;
    bool zoomed;
    // Stays true for a minimised window, and turns false only when the window is hidden.
    bool visible;
};

class ShowStates : public WindowTest, public ::testing::WithParamInterface<ShowCase> {};

// The commands run in order on one window and only the final state is compared. The WS_MAXIMIZE
// style bit has to agree with IsZoomed, since a program may read either one.
TEST_P(ShowStates, MinimiseMaximiseAndRestoreKeepTheNormalRectangle) {
    const ShowCase& c = GetParam();
    HWND h = Make(WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE, 0,
                  {100, 100, 500, 700});
    for (int cmd : c.commands) ShowWindow(h, cmd);
    EXPECT_EQ(WindowRectOf(h), c.expected);
    EXPECT_EQ(IsIconic(h) != FALSE, c.iconic);
    EXPECT_EQ(IsZoomed(h) != FALSE, c.zoomed);
    EXPECT_EQ(IsWindowVisible(h) != FALSE, c.visible);
    EXPECT_EQ((GetWindowLongW(h, GWL_STYLE) & WS_MAXIMIZE) != 0, c.zoomed);
}

const RECT kNormal{100, 100, 500, 700};
// A minimised window is parked far off the screen with a size of 160 by 28. Its normal rectangle
// has to be kept apart from this one, or a restore would have nothing to go back to.
const RECT kMinimized{-32000, -32000, -32000 + 160, -32000 + 28};
const RECT kMaximized{-4, -4, 1920 + 4, 1040 + 4};  // the work area, frame outside it

// SW_RESTORE on a minimised window returns to the state before it, so a window that had been
// maximised is maximised again. SW_SHOWNORMAL goes straight to the normal rectangle from the same
// starting point. Hiding changes neither the rectangle nor the maximised state.
INSTANTIATE_TEST_SUITE_P(
    Commands, ShowStates,
    ::testing::Values(
        ShowCase{"Minimize", {SW_MINIMIZE}, kMinimized, true, false, true},
        ShowCase{"MinimizeRestore", {SW_MINIMIZE, SW_RESTORE}, kNormal, false, false, true},
        ShowCase{"Maximize", {SW_SHOWMAXIMIZED}, kMaximized, false, true, true},
        ShowCase{"MaximizeRestore", {SW_SHOWMAXIMIZED, SW_RESTORE}, kNormal, false, false, true},
        ShowCase{"MaximizeMinimizeRestoreGoesBackToMaximized",
                 {SW_SHOWMAXIMIZED, SW_MINIMIZE, SW_RESTORE},
                 kMaximized,
                 false,
                 true,
                 true},
        ShowCase{"ShowNormalFromMinimized",
                 {SW_SHOWMAXIMIZED, SW_MINIMIZE, SW_SHOWNORMAL},
                 kNormal,
                 false,
                 false,
                 true},
        ShowCase{"HideKeepsTheState", {SW_SHOWMAXIMIZED, SW_HIDE}, kMaximized, false, true, false},
        ShowCase{"HiddenRestoreShows", {SW_HIDE, SW_RESTORE}, kNormal, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, MinimiseSendsSizeMinimizedAndHandsTheActivationOn) {
    HWND other = Make(WS_POPUP | WS_VISIBLE);
    HWND h = Make(WS_POPUP | WS_VISIBLE | WS_THICKFRAME);
    ASSERT_EQ(GetForegroundWindow(), h);
    std::vector<WPARAM> sizes;
    // The handler sees messages for both windows, so sizes are kept for h alone. It returns no
    // answer, since it only observes the message.
    answers[WM_SIZE] = [&](HWND hw, UINT, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (hw == h) sizes.push_back(w);
        if (w == SIZE_MINIMIZED) {
            EXPECT_EQ(l, 0);
        }
        return std::nullopt;
    };
    ShowWindow(h, SW_MINIMIZE);
    ShowWindow(h, SW_RESTORE);
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_EQ(sizes, (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED, SIZE_MAXIMIZED}));
    // Done after the sizes are compared, because this call would add another entry. With h
    // minimised, the remaining visible window takes the foreground.
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_EQ(GetForegroundWindow(), other);
}

// The return value of ShowWindow tells whether the window was visible before the call, not whether
// the call succeeded.
TEST_F(WindowTest, ShowAndHideReportThePreviousVisibility) {
    HWND h = Make(WS_POPUP);
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_TRUE(ShowWindow(h, SW_SHOW));
    ClearLog();
    // The window was active, so hiding it also takes away activation and focus, which explains the
    // last three messages.
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_EQ(Names(Messages(h)), (Seq{"SHOWWINDOW", "WINDOWPOSCHANGING", "WINDOWPOSCHANGED",
                                       "NCACTIVATE", "ACTIVATE", "KILLFOCUS"}));
    ClearLog();
    // Already hidden, so there is nothing to change and no message is sent.
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));
    EXPECT_TRUE(Messages(h).empty());
}

TEST_F(WindowTest, MaximisedSizeRespectsTheTaskbarEdge) {
    struct Case {
        TaskbarEdge edge;
        RECT work;
    };
    const Case cases[] = {{TaskbarEdge::Bottom, {0, 0, 1920, 1040}},
                          {TaskbarEdge::Right, {0, 0, 1880, 1080}},
                          {TaskbarEdge::Top, {0, 40, 1920, 1080}},
                          {TaskbarEdge::Left, {40, 0, 1920, 1080}}};
    for (const Case& c : cases) {
        desktop.SetTaskbar(c.edge, 40);
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_EQ(work, c.work);
        // A new window is made after each taskbar move, so its maximised size is worked out from
        // the new work area.
        HWND h = Make(WS_POPUP | WS_THICKFRAME | WS_VISIBLE);
        ShowWindow(h, SW_SHOWMAXIMIZED);
        RECT expected = c.work;
        // The sizing frame hangs outside the work area by 4 on each side. With the taskbar on the
        // left, {40, 0, 1920, 1080} becomes {36, -4, 1924, 1084}.
        InflateRect(&expected, 4, 4);
        EXPECT_EQ(WindowRectOf(h), expected);
        DestroyWindow(h);
    }
}

TEST_F(WindowTest, MinimumTrackingSizeHoldsProgrammaticSizes) {
    // Installed before the window is made because creation asks for the limits too: the 400 by 600
    // request already comes out as 1295 by 760.
    answers[WM_GETMINMAXINFO] = [](HWND, UINT, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {1295, 760};
        return 0;
    };
    HWND h = Make(WS_POPUP | WS_THICKFRAME, 0, {0, 0, 400, 600});
    EXPECT_EQ(WindowRectOf(h), (RECT{0, 0, 1295, 760}));
    // Breaks both limits at once: the width of 200 is raised to 1295 and the height of 2000 is cut
    // to 1100.
    MoveWindow(h, 0, 0, 200, 2000, TRUE);
    EXPECT_EQ(WindowRectOf(h), (RECT{0, 0, 1295, 1100}));  // SM_CYMAXTRACK caps the height
}

TEST_F(WindowTest, DeferredPositionsAreAppliedAtTheEnd) {
    HWND h = Make(WS_POPUP, 0, {0, 0, 10, 10});
    HDWP info = BeginDeferWindowPos(1);
    // The handle returned replaces the old one, since DeferWindowPos may hand back a different
    // one, and a caller must pass on the latest.
    info = DeferWindowPos(info, h, nullptr, 5, 6, 70, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRectOf(h), (RECT{0, 0, 10, 10}));
    EXPECT_TRUE(EndDeferWindowPos(info));
    EXPECT_EQ(WindowRectOf(h), (RECT{5, 6, 75, 86}));
}

TEST_F(WindowTest, WindowRegionsAreOwnedByTheWindow) {
    HWND h = Make(WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100});
    // After a successful SetWindowRgn the window owns this handle, so the test must not delete it.
    HRGN first = CreateRectRgn(5, 5, 95, 91);
    EXPECT_EQ(SetWindowRgn(h, first, TRUE), 1);
    auto info = desktop.Info(h);
    ASSERT_TRUE(info->hasRegion);
    EXPECT_EQ(info->region, (std::vector<RECT>{{5, 5, 95, 91}}));
    // GetWindowRgn fills a region supplied by the caller. This one therefore stays with the test
    // and is deleted by it.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(h, copy), SIMPLEREGION);
    RECT box{};
    GetRgnBox(copy, &box);
    EXPECT_EQ(box, (RECT{5, 5, 95, 91}));
    DeleteObject(copy);
    SetWindowRgn(h, CreateRectRgn(0, 0, 10, 10), FALSE);
    EXPECT_FALSE(DeleteObject(first));  // the window deleted the region it replaced
    SetWindowRgn(h, nullptr, TRUE);
    EXPECT_FALSE(desktop.Info(h)->hasRegion);
}

TEST_F(WindowTest, LayeredAttributesNeedTheLayeredStyle) {
    HWND plain = Make(WS_POPUP);
    // Without WS_EX_LAYERED there is no opacity to set, so the call fails and the last error says
    // why.
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 51, LWA_ALPHA));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HWND layered = Make(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    EXPECT_FALSE(desktop.Info(layered)->onScreen);  // not drawn before its attributes are set
    EXPECT_TRUE(SetLayeredWindowAttributes(layered, 0, 51, LWA_ALPHA));
    EXPECT_EQ(desktop.Info(layered)->alpha, 51);
    EXPECT_TRUE(desktop.Info(layered)->onScreen);
    const LONG ex = GetWindowLongW(layered, GWL_EXSTYLE);
    // Removing the style discards the opacity, so 51 goes back to 255. Putting the style back
    // gives a window that is again not drawn until its attributes are set anew.
    SetWindowLongW(layered, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    EXPECT_EQ(desktop.Info(layered)->alpha, 255);
    SetWindowLongW(layered, GWL_EXSTYLE, ex);  // layered again: the old opacity is gone
    EXPECT_EQ(desktop.Info(layered)->alpha, 255);
    EXPECT_FALSE(desktop.Info(layered)->onScreen);
}

}  // namespace
}  // namespace lumeno::win32::testing
