/*
 * Calls one window function per case on a fresh popup and compares the messages that popup
 * received, in order, with a literal list. The single test body makes the window, lets its
 * creation settle, empties the log, runs the case's action and lets the loop go idle again, so a
 * list holds what the action caused and nothing from the setup. A new case needs just another row.
 */
#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {
namespace {

using Seq = std::vector<std::string>;

struct Scenario {
    const char* name;
    bool startVisible;
    std::function<void(HWND)> action;
    Seq expected;  // everything the window gets until the loop is idle again
};

class MessageScenarios : public WindowTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(MessageScenarios, TheWindowGetsTheMessagesWindowsSends) {
    const Scenario& s = GetParam();
    // A sizable popup, as the chat windows are.
    HWND h = Make(WS_POPUP | WS_THICKFRAME | WS_SYSMENU | (s.startVisible ? WS_VISIBLE : 0), 0,
                  {100, 100, 500, 700});
    // Drains what creation left in the queue; delivered after ClearLog, it would show up at the
    // head of the expected list.
    desktop.RunUntilIdle();
    ClearLog();
    s.action(h);
    // Queued work arrives when the loop runs: the Close case merely posts WM_CLOSE, so without
    // this its log would be empty.
    desktop.RunUntilIdle();
    EXPECT_EQ(Names(Messages(h)), s.expected);
}

// The window starts at (100, 100) with 400 x 600. Move keeps that size, so its list has no
// NCCALCSIZE or SIZE; Size keeps the position, so its list has no MOVE. The names become test name
// suffixes, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, MessageScenarios,
    ::testing::Values(
        Scenario{"Show",
                 false,
                 [](HWND h) { ShowWindow(h, SW_SHOW); },
                 {"SHOWWINDOW", "WINDOWPOSCHANGING", "NCACTIVATE", "ACTIVATE", "SETFOCUS",
                  "NCPAINT", "ERASEBKGND", "WINDOWPOSCHANGED", "PAINT"}},
        Scenario{"ShowWithoutActivation",
                 false,
                 [](HWND h) {
                     // SWP_NOACTIVATE leaves out NCACTIVATE, ACTIVATE and SETFOCUS, and this way
                     // of showing brings no SHOWWINDOW, unlike ShowWindow in the case above.
                     SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0,
                                  SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
                 },
                 {"WINDOWPOSCHANGING", "NCPAINT", "ERASEBKGND", "WINDOWPOSCHANGED", "PAINT"}},
        Scenario{"Hide",
                 true,
                 [](HWND h) { ShowWindow(h, SW_HIDE); },
                 {"SHOWWINDOW", "WINDOWPOSCHANGING", "WINDOWPOSCHANGED", "NCACTIVATE", "ACTIVATE",
                  "KILLFOCUS"}},
        Scenario{"Move",
                 true,
                 [](HWND h) { MoveWindow(h, 50, 60, 400, 600, TRUE); },
                 {"WINDOWPOSCHANGING", "WINDOWPOSCHANGED", "MOVE"}},
        Scenario{"Size",
                 true,
                 [](HWND h) { MoveWindow(h, 100, 100, 300, 500, TRUE); },
                 {"WINDOWPOSCHANGING", "GETMINMAXINFO", "NCCALCSIZE", "WINDOWPOSCHANGED", "SIZE",
                  "PAINT", "NCPAINT", "ERASEBKGND"}},
        Scenario{"Minimize",
                 true,
                 [](HWND h) { ShowWindow(h, SW_MINIMIZE); },
                 {"WINDOWPOSCHANGING", "NCCALCSIZE", "WINDOWPOSCHANGED", "MOVE", "SIZE",
                  "NCACTIVATE", "ACTIVATE", "KILLFOCUS"}},
        Scenario{"Maximize",
                 true,
                 [](HWND h) { ShowWindow(h, SW_SHOWMAXIMIZED); },
                 {"GETMINMAXINFO", "WINDOWPOSCHANGING", "GETMINMAXINFO", "NCCALCSIZE",
                  "WINDOWPOSCHANGED", "MOVE", "SIZE", "PAINT", "NCPAINT", "ERASEBKGND"}},
        Scenario{"Close",
                 true,
                 [](HWND h) { PostMessageW(h, WM_CLOSE, 0, 0); },
                 {"CLOSE", "WINDOWPOSCHANGING", "WINDOWPOSCHANGED", "NCACTIVATE", "ACTIVATE",
                  "KILLFOCUS", "DESTROY", "NCDESTROY"}},
        Scenario{
            "DestroyHidden", false, [](HWND h) { DestroyWindow(h); }, {"DESTROY", "NCDESTROY"}},
        Scenario{"SetText", false, [](HWND h) { SetWindowTextW(h, u"루메노넷"); }, {"SETTEXT"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumeno::win32::testing
