/*
 * Exercises the calls that block while running a message loop of their own, MessageBoxW and
 * TrackPopupMenu, and the tray icons whose callbacks start them. A test queues an answer or a menu
 * choice with a delay on the simulated desktop, then makes the blocking call or advances the
 * clock. Posted messages and timers keep reaching the window until the answer falls due. Handlers
 * placed in answers stand in for a window procedure and may open further boxes or menus. ModalTest
 * supplies the window and the list of ticks, and TrayTest adds the notification record.
 */
#include "platform/win32/win32u/WindowTestSupport.h"
#include "win32/win32u/ResourceTable.h"

namespace lumeno::win32::testing {
namespace {

using Seq = std::vector<std::string>;

// Gives its tests a visible popup window and notes the clock at each WM_TIMER, so that a test can
// prove time passed inside a blocking call.
class ModalTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        hwnd = Make(WS_POPUP | WS_VISIBLE);
        answers[WM_TIMER] = [this](HWND, UINT, WPARAM id, LPARAM) -> std::optional<LRESULT> {
            ticks.push_back(Clock::Now());
            (void)id;
            return 0;
        };
        // Creating a visible window produces messages of its own. They are run and dropped here so
        // that the log a test compares holds only what the test caused.
        desktop.RunUntilIdle();
        ClearLog();
    }
    HWND hwnd = nullptr;
    std::vector<TimeMs> ticks;
};

// The clock stands at 1000 when the timer is set, so ticks come at 2000, 3000 and 4000, and the
// answer queued 3500 ahead falls due at 4500. It has to be queued first, because MessageBoxW
// blocks until it gets an answer.
TEST_F(ModalTest, MessageBoxWaitsForItsAnswerWhileTimersKeepFiring) {
    SetTimer(hwnd, 50002, 1000, nullptr);
    desktop.AnswerMessageBox(IDYES, 3500);
    const int answer = MessageBoxW(hwnd, u"루메노넷 을 종료하시겠습니까?", u"루메노넷", MB_YESNO);
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(ticks, (std::vector<TimeMs>{2000, 3000, 4000}));
    EXPECT_EQ(Clock::Now(), 4500);
    const auto boxes = desktop.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"루메노넷 을 종료하시겠습니까?");
    EXPECT_EQ(boxes[0].type, MB_YESNO);
    EXPECT_EQ(boxes[0].answer, IDYES);
}

TEST_F(ModalTest, PostedMessagesAreDispatchedWhileABoxIsOpenAndNullCaptionReadsError) {
    // Nothing in the test dispatches this message by hand, so its entry in the log can only come
    // from the box's own loop, even though that box has no owner.
    PostMessageW(hwnd, WM_USER, 0, 0);
    desktop.AnswerMessageBox(IDOK, 10);
    EXPECT_EQ(MessageBoxW(nullptr, u"FAIL CEF", nullptr, MB_OK), IDOK);
    EXPECT_EQ(Names(Messages(hwnd)), (Seq{"USER"}));
    EXPECT_EQ(desktop.MessageBoxes().back().caption, u"Error");
}

// The outer box's loop dispatches the posted WM_USER, whose handler opens the inner box, so the
// outer call cannot return before the inner one has. IDCANCEL, queued first, goes to the inner box
// and IDNO to the outer.
TEST_F(ModalTest, ABoxOpenedInsideAnotherTakesTheNextAnswer) {
    answers[WM_USER] = [](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return MessageBoxW(h, u"inner", u"c", MB_OKCANCEL);
    };
    PostMessageW(hwnd, WM_USER, 0, 0);
    desktop.AnswerMessageBox(IDCANCEL, 10);  // the inner box opens first and takes this one
    desktop.AnswerMessageBox(IDNO, 10);
    EXPECT_EQ(MessageBoxW(hwnd, u"outer", u"c", MB_YESNO), IDNO);
    const auto boxes = desktop.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Boxes are listed in the order they opened, which puts the outer one at index 0.
    EXPECT_EQ(boxes[1].text, u"inner");
    EXPECT_EQ(boxes[1].answer, IDCANCEL);
}

TEST_F(ModalTest, QuitEndsTheBoxAndIsPostedAgain) {
    answers[WM_USER] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        PostQuitMessage(4);
        return 0;
    };
    PostMessageW(hwnd, WM_USER, 0, 0);
    // A modal loop that takes WM_QUIT off the queue has to post it again, or the main loop would
    // never learn of it. The box returns 0, which is no button's id, and GetMessageW below still
    // finds the quit with its exit code.
    EXPECT_EQ(MessageBoxW(hwnd, u"t", u"c", MB_OK), 0);
    MSG msg;
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 4u);
}

struct TrayMenuCase {
    const char* name;
    UINT flags;
    // Id picked by the simulated user. 0 or an id that is not in the menu dismisses it.
    UINT choice;
    // TRUE when the choice is posted, but the chosen id itself, or 0, under TPM_RETURNCMD.
    BOOL expectedResult;
    std::vector<WPARAM> commands;  // WM_COMMAND wParams the owner received
};

class PopupMenuChoice : public ModalTest, public ::testing::WithParamInterface<TrayMenuCase> {};

// With TPM_RETURNCMD the id is the result and no WM_COMMAND follows. Without it the result is TRUE
// even if nothing was chosen, and only the command tells the owner: 1052 gives TRUE and {1052},
// the grayed 32773 gives TRUE and an empty list.
TEST_P(PopupMenuChoice, IsReturnedOrPostedAsTheFlagsSay) {
    const TrayMenuCase& c = GetParam();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 32776, u"숨기기");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 32773, u"종료");
    AppendMenuW(menu, MF_STRING, 1052, u" (2)");
    std::vector<WPARAM> commands;
    answers[WM_COMMAND] = [&](HWND, UINT, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        commands.push_back(w);
        return 0;
    };
    desktop.ChooseMenuItem(c.choice, 200);
    EXPECT_EQ(TrackPopupMenu(menu, c.flags, 10, 20, 0, hwnd, nullptr), c.expectedResult);
    // The choice is posted, not sent, so the handler sees it only when the queue is run after the
    // menu has closed.
    desktop.RunUntilIdle();
    EXPECT_EQ(commands, c.commands);
    const auto shown = desktop.PopupMenus();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].items.size(), 4u);
    EXPECT_EQ(shown[0].at.x, 10);
    EXPECT_FALSE(shown[0].open);
    DestroyMenu(menu);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PopupMenuChoice,
    ::testing::Values(TrayMenuCase{"PostedAsCommand", TPM_RIGHTBUTTON, 1052, TRUE, {1052}},
                      TrayMenuCase{"Returned", TPM_RETURNCMD, 32776, 32776, {}},
                      TrayMenuCase{"DismissedReturnsZero", TPM_RETURNCMD, 0, 0, {}},
                      TrayMenuCase{"GrayedItemCannotBeChosen", TPM_RIGHTBUTTON, 32773, TRUE, {}},
                      TrayMenuCase{"UnknownItemDismisses", TPM_RIGHTBUTTON, 4444, TRUE, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ticks come 100 and 200 ms into the menu. The next would be at 300, past the choice at 250, hence
// two.
TEST_F(ModalTest, MenuLoopMessagesAndTimersDuringTheMenu) {
    SetTimer(hwnd, 1, 100, nullptr);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 7, u"x");
    desktop.ChooseMenuItem(7, 250);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, hwnd, nullptr);
    EXPECT_EQ(ticks.size(), 2u);
    Seq seen = Names(Messages(hwnd));
    // Timer entries are taken out so that the order of the menu loop's own messages can be
    // compared exactly. No COMMAND follows them because the queue is not run again after the menu
    // closes.
    seen.erase(std::remove(seen.begin(), seen.end(), "TIMER"), seen.end());
    EXPECT_EQ(seen, (Seq{"ENTERMENULOOP", "INITMENUPOPUP", "EXITMENULOOP"}));
    DestroyMenu(menu);
}

TEST_F(ModalTest, MenusFromResourcesAreBuiltWithTheirPopups) {
    // An entry holds text, id, flags and children, so menu 312 is a bar with one popup of five
    // entries, separators included.
    ResourceTable::Instance().AddMenu(312, {{u"TRAY",
                                             0,
                                             MF_POPUP,
                                             {{u"숨기기", 32776, 0, {}},
                                              {u"새로고침", 32781, 0, {}},
                                              {u"", 0, MF_SEPARATOR, {}},
                                              {u"종료", 32773, 0, {}},
                                              {u"", 0, MF_SEPARATOR, {}}}}});
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(312));
    ASSERT_NE(menu, nullptr);
    HMENU tray = GetSubMenu(menu, 0);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(GetMenuItemCount(tray), 5);
    EXPECT_EQ(GetMenuItemID(tray, 1), 32781u);
    // An item that opens a popup has no command id, which is reported as -1.
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(-1));
    // Both calls return the state before the change, so the second proves that the first took
    // effect.
    EXPECT_EQ(CheckMenuItem(tray, 32776, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(tray, 32776, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(menu, 32773, MF_GRAYED), MF_ENABLED);  // found through the popup
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_GRAYED), -1);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(tray));  // destroyed with its parent
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(999)), nullptr);
}

TEST_F(ModalTest, AMenuBarTakesRoomFromTheClientAreaAndIsDestroyedWithTheWindow) {
    HMENU bar = CreateMenu();
    HWND framed =
        CreateWindowExW(0, kClass, u"f", WS_POPUP, 0, 0, 200, 200, nullptr, bar, nullptr, nullptr);
    RECT client{};
    GetClientRect(framed, &client);
    // A plain WS_POPUP has no frame, so the menu bar accounts for the whole difference between
    // window and client height.
    EXPECT_EQ(client.bottom, 200 - GetSystemMetrics(SM_CYMENU));
    SetMenu(framed, nullptr);  // detached: the caller keeps it
    GetClientRect(framed, &client);
    EXPECT_EQ(client.bottom, 200);
    SetMenu(framed, bar);
    DestroyWindow(framed);
    EXPECT_FALSE(IsMenu(bar));

    ResourceTable::Instance().AddMenu(128, {{u"File", 0, MF_POPUP, {{u"Exit", 57665, 0, {}}}}});
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WithClassMenu";
    wc.lpszMenuName = MAKEINTRESOURCEW(128);
    ASSERT_NE(RegisterClassW(&wc), 0);
    // The menu argument is null, so the window gets the menu named by its class.
    HWND withClassMenu = CreateWindowExW(0, u"WithClassMenu", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                         nullptr, nullptr, nullptr);
    HMENU classMenu = GetMenu(withClassMenu);
    ASSERT_NE(classMenu, nullptr);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(classMenu, 0), 0), 57665u);
    DestroyWindow(withClassMenu);
    // A class can be unregistered only when none of its windows are left, so the window is
    // destroyed first.
    UnregisterClassW(u"WithClassMenu", nullptr);
}

class TrayTest : public ModalTest {
protected:
    // The window and uID together identify an icon. The flags say which other fields count, so the
    // callback number matters only with NIF_MESSAGE. Zeroing the record keeps text copied into it
    // later terminated.
    NOTIFYICONDATAW Data(UINT flags) const {
        NOTIFYICONDATAW d{};
        d.cbSize = sizeof(d);
        d.hWnd = hwnd;
        d.uID = 0;
        d.uFlags = flags;
        d.uCallbackMessage = 33170;
        return d;
    }
};

TEST_F(TrayTest, IconsAreAddedModifiedAndDeletedOncePerOwnerAndId) {
    NOTIFYICONDATAW d = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    std::u16string tip = u"루메노넷";
    std::copy(tip.begin(), tip.end(), d.szTip);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));
    // Each change uses a fresh record with one flag and an empty szTip, so a call that copied
    // unflagged fields would wipe the tip.
    NOTIFYICONDATAW icon = Data(NIF_ICON);
    icon.hIcon = reinterpret_cast<HICON>(0x1234);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &icon));
    NOTIFYICONDATAW info = Data(NIF_INFO);
    std::u16string text = u"새 알림";
    std::copy(text.begin(), text.end(), info.szInfo);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &info));
    const auto icons = desktop.TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, u"루메노넷");  // NIF_INFO alone leaves the tip
    EXPECT_EQ(icons[0].icon, icon.hIcon);
    ASSERT_EQ(desktop.Balloons().size(), 1u);
    EXPECT_EQ(desktop.Balloons()[0].text, u"새 알림");
    NOTIFYICONDATAW del = Data(0);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &del));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &del));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &icon));
    EXPECT_TRUE(desktop.TrayIcons().empty());
}

// The icon's id arrives in wParam and the mouse message in lParam. A double click makes four
// notes: down, up, WM_LBUTTONDBLCLK in place of the second down, and a last up.
TEST_F(TrayTest, ClicksArriveAsTheCallbackMessageWithTheMouseMessage) {
    NOTIFYICONDATAW d = Data(NIF_MESSAGE | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    std::vector<std::pair<WPARAM, LPARAM>> notes;
    answers[33170] = [&](HWND, UINT, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        notes.push_back({w, l});
        return 1;
    };
    desktop.ClickTrayIcon(hwnd, 0, MouseButton::Right);
    desktop.DoubleClickTrayIcon(hwnd, 0, 100);
    desktop.AdvanceBy(100);
    using N = std::vector<std::pair<WPARAM, LPARAM>>;
    EXPECT_EQ(notes, (N{{0, WM_RBUTTONDOWN},
                        {0, WM_RBUTTONUP},
                        {0, WM_LBUTTONDOWN},
                        {0, WM_LBUTTONUP},
                        {0, WM_LBUTTONDBLCLK},
                        {0, WM_LBUTTONUP}}));
}

TEST_F(TrayTest, RightClickOpensAMenuWhoseChoiceReachesTheOwner) {
    NOTIFYICONDATAW d = Data(NIF_MESSAGE);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    std::vector<WPARAM> commands;
    answers[33170] = [](HWND h, UINT, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // A right click arrives as two notes, button down and button up. Acting on one of them
        // keeps it to a single menu.
        if (l == WM_RBUTTONUP) {
            POINT p;
            GetCursorPos(&p);
            HMENU m = CreatePopupMenu();
            AppendMenuW(m, MF_STRING, 32781, u"새로고침");
            TrackPopupMenu(m, TPM_RIGHTBUTTON, p.x, p.y, 0, h, nullptr);
            DestroyMenu(m);
        }
        return 1;
    };
    answers[WM_COMMAND] = [&](HWND, UINT, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        commands.push_back(w);
        return 0;
    };
    desktop.ClickTrayIcon(hwnd, 0, MouseButton::Right);
    desktop.ChooseMenuItem(32781, 500);
    desktop.AdvanceBy(1000);
    EXPECT_EQ(commands, (std::vector<WPARAM>{32781}));
}

}  // namespace
}  // namespace lumeno::win32::testing

namespace lumeno::win32::testing {
namespace {

// Follows one chain: right click, menu, posted WM_COMMAND, question box, posted WM_CLOSE. The menu
// choice falls due at 3000 and leads to the box. No handler answers WM_CLOSE, so default
// processing destroys the window.
TEST_F(TrayTest, ExitThroughTheTrayMenuAsksAndClosesOnYes) {
    NOTIFYICONDATAW d = Data(NIF_MESSAGE);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    answers[33170] = [](HWND h, UINT, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (l != WM_RBUTTONUP) return 1;
        HMENU m = CreatePopupMenu();
        AppendMenuW(m, MF_STRING, 32773, u"종료");
        TrackPopupMenu(m, TPM_RIGHTBUTTON, 0, 0, 0, h, nullptr);
        DestroyMenu(m);
        return 1;
    };
    answers[WM_COMMAND] = [](HWND h, UINT, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (LOWORD(w) == 32773 &&
            MessageBoxW(h, u"루메노넷 을 종료하시겠습니까?", u"루메노넷", MB_YESNO) == IDYES) {
            PostMessageW(h, WM_CLOSE, 0, 0);
        }
        return 0;
    };
    SetTimer(hwnd, 50002, 10000, nullptr);
    desktop.ClickTrayIcon(hwnd, 0, MouseButton::Right);
    desktop.ChooseMenuItem(32773, 2000);
    desktop.AnswerMessageBox(IDYES, 35000);  // due at 36000, after ticks at 11000, 21000, 31000
    // Runs to 41000, when a fourth tick would be due. The window and its timer are gone by then,
    // so the count stays at three.
    desktop.AdvanceBy(40000);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(ticks.size(), 3u);  // the watchdog kept ticking while the box waited
}

}  // namespace
}  // namespace lumeno::win32::testing
