/*
 * Takes windows through creation, showing and destruction and compares the messages their
 * procedure logged with written-out sequences. Two parameterised suites cover style combinations
 * and creations that an answer makes fail; single tests cover closing, ownership, hooks, handles,
 * class registration and window data. Most tests make a window with Make, call ClearLog so that
 * only the step under test is in the log, act, and then read the log through Received or Messages.
 * The log and the answers are static, so what one test leaves there is cleared by the fixture
 * around the next.
 */
#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {
namespace {

using Seq = std::vector<std::string>;

// One window to create and its whole message sequence; Received compares lengths too, so one
// message more or less fails the case.
struct CreateCase {
    const char* name;
    DWORD style;
    DWORD exStyle;
    bool child;
    Sequence expected;
};

class CreateOrder : public WindowTest, public ::testing::WithParamInterface<CreateCase> {};

// The parent of a child case is made before ClearLog, and Received filters by the new handle, so
// messages to the parent do not count.
TEST_P(CreateOrder, SendsTheMessagesWindowsSendsForTheStyles) {
    const CreateCase& c = GetParam();
    HWND parent = c.child ? Make(WS_POPUP | WS_VISIBLE) : nullptr;
    ClearLog();
    HWND hwnd = Make(c.style, c.exStyle, {10, 10, 210, 110}, parent);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(Received(hwnd, c.expected));
}

// What every window gets, after WM_GETMINMAXINFO for sizable and overlapped ones; all but
// overlapped windows hear their size and place right after (kCreate), overlapped ones with
// their first showing.
const Sequence kCreateOnly = {{WM_NCCREATE}, {WM_NCCALCSIZE, kSent | kWParam, FALSE}, {WM_CREATE}};
// Only wParam is compared here; the size and position in lParam are left open, so the same pieces
// serve windows of other sizes.
const Sequence kSizeAndPlace = {{WM_SIZE, kSent | kWParam, SIZE_RESTORED}, {WM_MOVE}};
// Namespace constants are initialised in the order they stand in the file, so the two pieces
// joined here must stay above this line.
const Sequence kCreate = Join(kCreateOnly, kSizeAndPlace);
const Sequence kMinMax = {{WM_GETMINMAXINFO}};
// ShowWindow(SW_SHOW) of a window that is not activated (a child, WS_EX_NOACTIVATE).
const Sequence kShowInactive = {{WM_SHOWWINDOW, kSent | kWParam, TRUE},
                                {WM_WINDOWPOSCHANGING},
                                {WM_NCPAINT},
                                {WM_ERASEBKGND},
                                {WM_WINDOWPOSCHANGED}};
// ShowWindow(SW_SHOW) of a top-level window, which it activates and gives the focus.
const Sequence kShowTopLevel = {{WM_SHOWWINDOW, kSent | kWParam, TRUE},
                                {WM_WINDOWPOSCHANGING},
                                {WM_NCACTIVATE, kSent | kWParam, TRUE},
                                {WM_ACTIVATE, kSent | kWParam, WA_ACTIVE},
                                {WM_SETFOCUS, kSent | kWParam, 0},  // from no window
                                {WM_NCPAINT},
                                {WM_ERASEBKGND},
                                {WM_WINDOWPOSCHANGED}};

// The sequences are built from pieces in arrival order. VisibleOverlapped, for example, expects 1
// + 3 + 8 + 2 = 14 messages: the size limits, the creation, the showing with activation, then size
// and place. The last argument turns the case name into the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Styles, CreateOrder,
    ::testing::Values(
        CreateCase{"HiddenPopup", WS_POPUP, 0, false, kCreate},
        CreateCase{"SizablePopupAsksMinMax", WS_POPUP | WS_THICKFRAME, 0, false,
                   Join(kMinMax, kCreate)},
        // An overlapped window hears its size only when it is first shown.
        CreateCase{"OverlappedAsksMinMax", WS_OVERLAPPED, 0, false, Join(kMinMax, kCreateOnly)},
        CreateCase{"VisibleOverlapped", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, false,
                   Join(Join(Join(kMinMax, kCreateOnly), kShowTopLevel), kSizeAndPlace)},
        CreateCase{"VisibleNoActivatePopup", WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE, false,
                   Join(kCreate, kShowInactive)},
        CreateCase{"VisibleChild", WS_CHILD | WS_VISIBLE, 0, true, Join(kCreate, kShowInactive)}),
    [](const auto& info) { return std::string(info.param.name); });

// Three ways to the first showing must give one WM_SIZE in total; they differ in where it comes,
// which the tail of the log tells.
TEST_F(WindowTest, AnOverlappedWindowHearsItsSizeOnceWithItsFirstShowing) {
    struct Case {
        const char* name;
        std::function<void(HWND)> show;
        Seq end;  // how the messages of the showing end
    };
    const Case cases[] = {
        {"shown", [](HWND h) { ShowWindow(h, SW_SHOW); }, {"WINDOWPOSCHANGED", "SIZE", "MOVE"}},
        // The change of size and place tells it already.
        {"shown maximised",
         [](HWND h) { ShowWindow(h, SW_SHOWMAXIMIZED); },
         {"WINDOWPOSCHANGED", "MOVE", "SIZE"}},
        {"sized, then shown",
         [](HWND h) {
             // Sizing the hidden window sends the WM_SIZE here, so the showing that follows must
             // add none and end with WM_WINDOWPOSCHANGED. SWP_NOZORDER makes the null second
             // argument ignored.
             SetWindowPos(h, nullptr, 20, 30, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
             ShowWindow(h, SW_SHOW);
         },
         {"WINDOWPOSCHANGED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make(WS_OVERLAPPEDWINDOW);
        ClearLog();
        c.show(h);
        const Seq seen = Names(Messages(h));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "SIZE"), 1);
        // Stops before the iterator subtraction below, which would step in front of the first
        // element if fewer messages came than the tail holds.
        ASSERT_GE(seen.size(), c.end.size());
        EXPECT_EQ(Seq(seen.end() - static_cast<std::ptrdiff_t>(c.end.size()), seen.end()), c.end);
        // Later showings say nothing of the size.
        ShowWindow(h, SW_HIDE);
        // Cleared after the hiding, so that the count of zero speaks of the second showing alone.
        ClearLog();
        ShowWindow(h, SW_SHOW);
        const Seq again = Names(Messages(h));
        EXPECT_EQ(std::count(again.begin(), again.end(), "SIZE"), 0);
        DestroyWindow(h);
    }
}

TEST_F(WindowTest, CreationHandsLpCreateParamsToNcCreateAndCreate) {
    int token = 7;
    std::vector<void*> seen;
    // Both answers note the pointer and return nullopt, which lets the default procedure handle
    // the message. Returning 0 for WM_NCCREATE instead would end the creation before WM_CREATE.
    for (UINT m : {WM_NCCREATE, WM_CREATE}) {
        answers[m] = [&](HWND, UINT, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            seen.push_back(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
            return std::nullopt;
        };
    }
    // Called directly because Make passes null as the creation parameter.
    HWND h =
        CreateWindowExW(0, kClass, u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, &token);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(seen, (std::vector<void*>{&token, &token}));
}

struct FailCase {
    const char* name;
    UINT message;
    LRESULT answer;
    Sequence expected;
};

class FailedCreation : public WindowTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedCreation, ReturnsNullAndDestroysTheWindow) {
    const FailCase& c = GetParam();
    // Gives a value for the chosen message, so the default procedure does not see it; other
    // messages take their normal way.
    answers[c.message] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return c.answer;
    };
    HWND h = Make(WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(h, nullptr);
    ASSERT_FALSE(log.empty());
    // Make returned null, so the handle of the failed window can only be had from the first logged
    // message. Passing null to Received below compares the messages of all windows.
    EXPECT_FALSE(IsWindow(log.front().hwnd));
    EXPECT_TRUE(Received(nullptr, c.expected));
    EXPECT_EQ(desktop.Windows().size(), 1u);  // only the taskbar is left
}

// A refused WM_NCCREATE is followed by WM_NCDESTROY alone, while -1 from WM_CREATE brings
// WM_DESTROY first. Neither list has a showing message, although the window asks for WS_VISIBLE.
INSTANTIATE_TEST_SUITE_P(Answers, FailedCreation,
                         ::testing::Values(FailCase{"NcCreateFalse",
                                                    WM_NCCREATE,
                                                    FALSE,
                                                    {{WM_NCCREATE}, {WM_NCDESTROY}}},
                                           FailCase{"CreateMinusOne",
                                                    WM_CREATE,
                                                    -1,
                                                    {{WM_NCCREATE},
                                                     {WM_NCCALCSIZE, kSent | kWParam, FALSE},
                                                     {WM_CREATE},
                                                     {WM_DESTROY},
                                                     {WM_NCDESTROY}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three levels are needed to tell a walk down the tree from a plain reversal: WM_DESTROY goes
// parent, child, grandchild, and WM_NCDESTROY comes back the other way.
TEST_F(WindowTest, DestroyGoesParentFirstThenNcDestroyChildrenFirst) {
    HWND parent = Make(WS_POPUP);
    HWND child = Make(WS_CHILD, 0, {0, 0, 10, 10}, parent);
    HWND grandchild = Make(WS_CHILD, 0, {0, 0, 5, 5}, child);
    ClearLog();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, std::string>> order;
    for (const Logged& l : log) order.push_back({l.hwnd, Name(l.message)});
    EXPECT_EQ(order, (std::vector<std::pair<HWND, std::string>>{{parent, "DESTROY"},
                                                                {child, "DESTROY"},
                                                                {grandchild, "DESTROY"},
                                                                {grandchild, "NCDESTROY"},
                                                                {child, "NCDESTROY"},
                                                                {parent, "NCDESTROY"}}));
    for (HWND h : {parent, child, grandchild}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, CloseDestroysAVisibleActiveWindowAfterHidingAndDeactivatingIt) {
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ClearLog();
    // Posted, not sent, so it passes through the queue hook and is logged as posted. The default
    // procedure answers it with DestroyWindow, whose messages are sent from inside that call.
    PostMessageW(h, WM_CLOSE, 0, 0);
    desktop.RunUntilIdle();
    EXPECT_TRUE(Received(h, {{WM_CLOSE, kPosted},
                             {WM_WINDOWPOSCHANGING},
                             {WM_WINDOWPOSCHANGED},
                             {WM_NCACTIVATE, kSent | kWParam, FALSE},
                             {WM_ACTIVATE, kSent | kWParam, WA_INACTIVE},
                             {WM_KILLFOCUS, kSent | kWParam, 0},  // to no window
                             {WM_DESTROY},
                             {WM_NCDESTROY}}));
    EXPECT_EQ(desktop.ActiveWindow(), nullptr);
}

TEST_F(WindowTest, DestroyingAnOwnerDestroysItsOwnedWindowsFirst) {
    HWND owner = Make(WS_POPUP);
    // For a WS_POPUP window the parent argument names an owner, and GetParent returns that owner.
    HWND owned = Make(WS_POPUP, 0, {0, 0, 10, 10}, owner);
    EXPECT_EQ(GetParent(owned), owner);
    ClearLog();
    DestroyWindow(owner);
    EXPECT_EQ(Messages().front(), static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(log.front().hwnd, owned);
    EXPECT_FALSE(IsWindow(owned));
}

// A window object that deletes itself when its window is gone, as class libraries do.
struct SelfDeleting {
    // Static because the counts must outlive the objects: the test reads them after both have been
    // deleted.
    static inline int alive = 0;
    static inline std::vector<UINT> after;
    HWND hwnd = nullptr;
    SelfDeleting() { ++alive; }
    ~SelfDeleting() { --alive; }

    // The object's address lives in GWLP_USERDATA, which is null until WM_NCCREATE stores it and
    // again after WM_NCDESTROY. A message in either gap goes into after. A sizable window would
    // get WM_GETMINMAXINFO before WM_NCCREATE, so the test uses a plain popup and a child.
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<SelfDeleting*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (m == WM_NCCREATE) {
            self = static_cast<SelfDeleting*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
            self->hwnd = h;
            SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        if (self == nullptr) {
            after.push_back(m);  // nothing may arrive once the object is gone
            return DefWindowProcW(h, m, w, l);
        }
        const LRESULT r = DefWindowProcW(h, m, w, l);
        // The default procedure has already run, so nothing needs the object any more. The slot is
        // emptied before the delete, so that a later message finds null and not a dangling
        // pointer.
        if (m == WM_NCDESTROY) {
            SetWindowLongPtrW(h, GWLP_USERDATA, 0);
            delete self;
        }
        return r;
    }
};

TEST_F(WindowTest, WindowObjectsMayDeleteThemselvesOnNcDestroy) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &SelfDeleting::Proc;
    wc.lpszClassName = u"SelfDeleting";
    RegisterClassW(&wc);
    // The window owns the object passed to it: the test keeps no pointer and relies on
    // WM_NCDESTROY for the delete.
    HWND parent = CreateWindowExW(0, u"SelfDeleting", u"p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, new SelfDeleting);
    CreateWindowExW(0, u"SelfDeleting", u"c", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                    nullptr, new SelfDeleting);
    ASSERT_EQ(SelfDeleting::alive, 2);
    // A running timer and a message queued behind the close both aim at a window that the close
    // destroys. Neither may reach the procedure afterwards, or after would not be empty.
    SetTimer(parent, 1, 10, nullptr);
    PostMessageW(parent, WM_CLOSE, 0, 0);
    PostMessageW(parent, WM_USER, 0, 0);  // stays queued for a window that is gone
    desktop.AdvanceBy(100);
    EXPECT_EQ(SelfDeleting::alive, 0);
    EXPECT_TRUE(SelfDeleting::after.empty());
    UnregisterClassW(u"SelfDeleting", nullptr);
}

TEST_F(WindowTest, CreationHookCanSubclassBeforeTheFirstMessage) {
    // Static because the hook and the subclass are captureless lambdas, as plain function pointers
    // require, and cannot hold references to locals.
    static std::vector<UINT> seenBySubclass;
    static WNDPROC original = nullptr;
    static HHOOK hook = nullptr;
    seenBySubclass.clear();
    hook = SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            // This code comes when the window exists but has had no message yet, with the new
            // handle in wParam. The old procedure is returned by the exchange and kept for
            // forwarding.
            if (code == HCBT_CREATEWND) {
                HWND h = reinterpret_cast<HWND>(w);
                original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                    h, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) {
                        seenBySubclass.push_back(m);
                        return CallWindowProcW(original, h, m, w, l);
                    })));
                // Removed after the first window, since a second creation would overwrite
                // original.
                UnhookWindowsHookEx(hook);
            }
            return CallNextHookEx(hook, code, w, l);
        },
        nullptr, 0);
    ASSERT_NE(hook, nullptr);
    HWND h = Make(WS_POPUP);
    ASSERT_NE(h, nullptr);
    // The subclass notes a message and passes it to the logging procedure, so equal lists mean
    // that neither saw one the other missed.
    EXPECT_EQ(Names(seenBySubclass), Names(Messages(h)));
    EXPECT_EQ(seenBySubclass.front(), static_cast<UINT>(WM_NCCREATE));
}

// The hook answers 1 whatever the code. It is removed right after the attempt, as it would stop
// later creations too. The log may be empty or hold a lone WM_NCDESTROY; both are accepted.
TEST_F(WindowTest, HookAnsweringNonZeroCancelsTheCreation) {
    static HHOOK hook = nullptr;
    hook = SetWindowsHookExW(
        WH_CBT, [](int, WPARAM, LPARAM) -> LRESULT { return 1; }, nullptr, 0);
    EXPECT_EQ(Make(WS_POPUP), nullptr);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(log.empty() || Messages() == (std::vector<UINT>{WM_NCDESTROY}));
}

TEST_F(WindowTest, HandlesFitInThirtyTwoBitsCarryTheProcessSlotAndAreNotReused) {
    desktop.SetProcessSlot(5);
    // The first window is destroyed before the second is made, which is when a freed handle would
    // be given out again. With slot 5 the new handle must lie between 0x05000000 and 0x05FFFFFF.
    HWND a = Make(WS_POPUP);
    DestroyWindow(a);
    HWND b = Make(WS_POPUP);
    const auto value = reinterpret_cast<std::uintptr_t>(b);
    EXPECT_LE(value, 0xFFFFFFFFu);
    EXPECT_EQ(value >> 24, 5u);
    EXPECT_NE(a, b);
    EXPECT_FALSE(IsWindow(a));
    char text[16];
    // Programs pass handles on as hexadecimal text; eight digits at most and the terminator fit
    // the buffer.
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    EXPECT_EQ(std::strtoul(text, nullptr, 16), value);
    desktop.SetProcessSlot(1);
}

TEST_F(WindowTest, FindWindowMatchesClassAndTitleWithoutCase) {
    HWND h = Make(WS_POPUP, 0, {0, 0, 10, 10}, nullptr, u"Q5V TRADER(1.2)");
    // A null class or title matches anything. A title must match in full apart from case, so
    // leaving off the closing bracket is enough to miss.
    struct Case {
        const char16_t* cls;
        const char16_t* title;
        bool found;
    };
    const Case cases[] = {{u"loggingwindow", nullptr, true},
                          {nullptr, u"Q5V TRADER(1.2)", true},
                          {kClass, u"Q5V TRADER(1.2)", true},
                          {nullptr, u"q5v trader(1.2)", true},
                          {u"LOGGINGWINDOW", u"Q5v Trader(1.2)", true},
                          {nullptr, u"Q5V TRADER(1.2", false},
                          {nullptr, u"Q5V TRADER", false},
                          {u"Other", nullptr, false}};
    for (const Case& c : cases) EXPECT_EQ(FindWindowW(c.cls, c.title) == h, c.found);
    HWND taskbar = FindWindowW(u"Shell_TrayWnd", u"");
    ASSERT_NE(taskbar, nullptr);
    EXPECT_EQ(GetWindowTextLengthW(taskbar), 0);
}

TEST_F(WindowTest, ClassesRegisterOnceAndUnregisterOnlyWithoutWindows) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Plain";
    // Not a loaded icon, just a value that must come back unchanged from GetClassInfoW.
    wc.hIcon = reinterpret_cast<HICON>(128);
    const ATOM atom = RegisterClassW(&wc);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSW copy{};
    ASSERT_TRUE(GetClassInfoW(nullptr, u"PLAIN", &copy));
    EXPECT_EQ(copy.hIcon, wc.hIcon);
    copy.lpszClassName = u"Renamed";  // copying a class under another name, as frames do
    ASSERT_NE(RegisterClassW(&copy), 0);
    // Made by atom and not by name, yet it counts as a window of the class: unregistering fails
    // until it is destroyed.
    HWND h = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(UnregisterClassW(u"Plain", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassW(u"Plain", nullptr));
    EXPECT_TRUE(UnregisterClassW(u"Renamed", nullptr));
    EXPECT_EQ(
        CreateWindowExW(0, u"Plain", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTest, TextLongsAndParentsFollowWhatWasSet) {
    HWND parent = Make(WS_POPUP);
    HWND child = Make(WS_CHILD | WS_BORDER, 0, {0, 0, 10, 10}, parent);
    EXPECT_TRUE(SetWindowTextW(parent, u"루메노넷"));
    // Room for three characters and the terminator, so the title of four is cut and 3 is returned.
    WCHAR buffer[4];
    EXPECT_EQ(GetWindowTextW(parent, buffer, 4), 3);
    EXPECT_EQ(std::u16string(buffer), u"루메노");
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(parent), nullptr);
    SetWindowLongPtrW(parent, GWLP_USERDATA, 42);
    EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_USERDATA), 42);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    SetWindowLongW(child, GWL_STYLE, style & ~WS_BORDER);
    EXPECT_EQ(GetWindowLongW(child, GWL_STYLE), style & ~static_cast<LONG>(WS_BORDER));
    EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
    // A child style without a parent is refused, and the error code tells why.
    EXPECT_EQ(Make(WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

}  // namespace
}  // namespace lumeno::win32::testing
