// The controller window's life: its class, icon, style and place, its view, tray icon,
// title and tip window; its timers; the tray icon's clicks, menu and commands; packets
// from other program instances; closing as the end of the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ControllerFixture.h"
#include "app/AppHelpers.h"
#include "app/UserMessages.h"
#include "win32/Windows.h"
#include "win32/kernel32/WinPath.h"

// This and PrintTo stand outside the anonymous namespace so that GoogleTest's templates can find
// them through argument-dependent lookup on RECT.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// GoogleTest calls this for failure messages, which then show the four edges instead of raw bytes.
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

namespace {

using lumeno::controller::testing::ControllerFixture;
using lumeno::controller::testing::TraderWindow;
using lumeno::win32::MouseButton;

class CMainFrameTest : public ControllerFixture {
protected:
    // The size passed is exactly bytes.size(), so a terminating zero is sent only if the caller
    // put one into the string. SendMessageW returns after the receiver has handled the data, so
    // the local struct and the borrowed bytes live long enough. The cast is needed because the
    // struct's pointer is not const.
    LRESULT SendBytes(ULONG_PTR kind, const std::string& bytes) {
        COPYDATASTRUCT data{kind, static_cast<DWORD>(bytes.size()),
                            const_cast<char*>(bytes.data())};
        return SendMessageW(controller, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    // The tray icon's notification as the shell sends it for a click.
    void TrayClick(MouseButton button) { desktop.ClickTrayIcon(controller, 0, button); }
    // The chat windows registered now, whose windows exist.
    std::size_t LiveChatWindows() const {
        // An entry is counted only while its handle still names a window, so a stale entry in the
        // list does not count.
        std::size_t n = 0;
        for (const auto& entry : frame->ChatWindows()) n += IsWindow(entry.hWnd) ? 1 : 0;
        return n;
    }
};

// The window is 100 by 100, so centring puts its left edge at (1920 - 100) / 2 = 910 and its top
// at (1080 - 100) / 2 = 490.
TEST_F(CMainFrameTest, IsASmallTopmostToolWindowOfItsOwnClassWithTheProgramIcon) {
    Start();
    EXPECT_EQ(FindWindowW(CMainFrame::kClassName, nullptr), controller);
    const auto info = desktop.Info(controller);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->className, u"LumenoNetClass");
    // Windows adds WS_CLIPSIBLINGS to top-level windows by itself, so it is masked out before the
    // comparison.
    EXPECT_EQ(info->style & ~WS_CLIPSIBLINGS, WS_POPUP | WS_SYSMENU);
    EXPECT_FALSE(info->visible) << "start-up hides it";
    EXPECT_EQ(info->exStyle, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_WINDOWEDGE);
    // Centred on the 1920 by 1080 desktop.
    EXPECT_EQ(info->rect, (RECT{910, 490, 1010, 590}));

    WNDCLASSW windowClass{};
    ASSERT_TRUE(GetClassInfoW(AfxGetInstanceHandle(), CMainFrame::kClassName, &windowClass));
    EXPECT_NE(windowClass.hIcon, nullptr);
    // LoadIconW hands out a shared handle for a resource, so equal handles mean the same icon.
    EXPECT_EQ(windowClass.hIcon, LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128)));
}

TEST_F(CMainFrameTest, ItsViewFillsItAsPaneE900) {
    Start();
    HWND view = GetDlgItem(controller, 0xE900);
    ASSERT_NE(view, nullptr);
    const auto info = desktop.Info(view);
    EXPECT_EQ(info->parent, controller);
    // Masking with both bits and expecting only WS_CHILD checks two things at once: the view is a
    // child, and it has no plain border.
    EXPECT_EQ(info->style & (WS_CHILD | WS_BORDER), WS_CHILD);
    EXPECT_NE(info->exStyle & WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(info->rect, desktop.Info(controller)->client);
    // The message goes straight to the controller, so this checks that its own handler passes the
    // focus on to the view.
    SendMessageW(controller, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), view);
}

// One configuration and the two texts that must follow from it. They are kept apart because the
// tray tip can be shorter than the window text.
struct TitleCase {
    const char* name;
    std::string ini;
    std::u16string text;  // the controller's window text
    std::u16string tip;   // the tray icon's tip
};

class TitleTest : public CMainFrameTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, IsTheWindowTextAndTheTrayTip) {
    Start(GetParam().ini);
    EXPECT_EQ(Title(controller), GetParam().text);
    const auto icons = desktop.TrayIcons();
    // This has to be an ASSERT, since the lines below index the first icon.
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].owner, controller);
    EXPECT_EQ(icons[0].id, 0u);
    EXPECT_EQ(icons[0].callbackMessage, UWM_TRAY_NOTIFY);
    EXPECT_EQ(icons[0].icon, LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128)));
    EXPECT_EQ(icons[0].tip, GetParam().tip);
}

// The long case gives 200 letters: the window text keeps all 200 and the tip is cut to 127. The
// lambda turns each case's name into the test's suffix, so names may hold only letters, digits and
// underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Configuration, TitleTest,
    ::testing::Values(TitleCase{"Default", "", u"루메노넷", u"루메노넷"},
                      TitleCase{"Configured", "[ZINTRA]\nTIT=주식 알리미\n", u"주식 알리미",
                                u"주식 알리미"},
                      // The tip holds 127 characters; the window text keeps all.
                      TitleCase{"Long", "[ZINTRA]\nTIT=" + std::string(200, 'T') + "\n",
                                std::u16string(200, u'T'), std::u16string(127, u'T')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMainFrameTest, KeepsAHiddenTipWindowOnTheDesktop) {
    Start();
    HWND tip = nullptr;
    // The test has no handle for the tip window, so it finds it by its place: 45 by 15 pixels,
    // ending exactly at the desktop's top left corner. Changing that start position breaks the
    // search, not just a comparison.
    for (const auto& info : desktop.Windows()) {
        if (info.rect == (RECT{-45, -15, 0, 0})) tip = info.handle;
    }
    ASSERT_NE(tip, nullptr);
    const auto info = desktop.Info(tip);
    EXPECT_FALSE(info->visible);
    EXPECT_NE(info->style & WS_CHILD, 0u);
    // The tip is a child window of the desktop itself, not of the controller, which is why it is
    // looked for among all the desktop's windows.
    EXPECT_EQ(GetParent(tip), GetDesktopWindow());
}

TEST_F(CMainFrameTest, OpensTheMainChatWindowOneSecondAfterCreationFromTheConfiguration) {
    Start("[ZINTRA]\nTIT=알리미\nURL=http://chat.example/tt\nWW=250\nHH=320\n");
    // The clock is stepped to one millisecond before the deadline and then onto it, so a timer
    // that is early or late by a millisecond fails.
    desktop.AdvanceBy(999);
    EXPECT_EQ(LiveChatWindows(), 0u);
    desktop.AdvanceBy(1);
    ASSERT_EQ(LiveChatWindows(), 1u);
    CMyBrowserFrame* main = frame->ChatWindows().front().window;
    EXPECT_EQ(main->GetKind(), 1);
    EXPECT_EQ(Title(main->GetSafeHwnd()), u"알리미");
    EXPECT_TRUE(main->IsWindowVisible());
    EXPECT_EQ(GetMenu(main->GetSafeHwnd()), nullptr);
    const RECT r = Rect(main->GetSafeHwnd());
    EXPECT_EQ(r.right - r.left, 250);
    EXPECT_EQ(r.bottom - r.top, 320);
    // The browser is looked up only after some more time has passed, and the navigation list is
    // checked for being empty before its front is read.
    desktop.AdvanceBy(100);
    const auto browser = BrowserOf(main);
    ASSERT_TRUE(browser);
    ASSERT_FALSE(browser->Navigations().empty());
    EXPECT_EQ(browser->Navigations().front().url, u"http://chat.example/tt");
    // GetMainChatWindow makes a window when there is none, so the same pointer shows that it
    // recognised the one the timer had made.
    EXPECT_EQ(frame->GetMainChatWindow(), main) << "found again, not made twice";
}

// With no settings given, title, size and address all come from built-in defaults.
TEST_F(CMainFrameTest, WithoutConfigurationTheMainChatWindowIs240By300OnTheDataHost) {
    Start();
    CMyBrowserFrame* main = MainChatWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Title(main->GetSafeHwnd()), u"루메노넷");
    const RECT r = Rect(main->GetSafeHwnd());
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, 300);
    EXPECT_EQ(BrowserOf(main)->Navigations().front().url, u"http://127.0.0.1/tt");
}

TEST_F(CMainFrameTest, TheAlarmSettingsReachTheMainPageTwoSecondsAfterMemberData) {
    WriteBytes(temp() / "zintra.ini", "");
    {
        // With a registry key set, profile strings go to the registry under that key and the
        // application's name, not to an ini file. This temporary object stores the settings there
        // and is gone before Start, so the program finds them as if left from an earlier run.
        CWinApp profile(u"루메노넷");
        profile.SetRegistryKey(u"Lumeno");
        profile.WriteProfileString(u"ALARM", u"CFG",
                                   u"<PKT><ALARM>OFF</ALARM><STARTUP>1</STARTUP></PKT>");
    }
    Start();
    CMyBrowserFrame* main = MainChatWindow();
    // The stored text is already loaded here, before any member data has arrived.
    EXPECT_EQ(frame->AlarmSettings().GetText(),
              u"<PKT><ALARM>OFF</ALARM><STARTUP>1</STARTUP></PKT>");
    // This member data packet starts the two-second wait.
    Dispatch(u"<PKT><GBN>1</GBN><MBRNO>7</MBRNO></PKT>");  // no Run key: STARTUP stays
    // At 1999 ms nothing may have arrived. The next step goes to 2199 ms, past the deadline with
    // some room for the delivery.
    desktop.AdvanceBy(1999);
    EXPECT_TRUE(Delivered(main).empty());
    desktop.AdvanceBy(200);
    // The page gets the stored packet with GBN 9000 and CMD 30 added between ALARM and STARTUP;
    // the two stored values are unchanged.
    EXPECT_EQ(
        Delivered(main),
        std::vector<std::u16string>{DeliveryOf(
            u"<PKT><ALARM>OFF</ALARM><GBN>9000</GBN><CMD>30</CMD><STARTUP>1</STARTUP></PKT>")});
    // Five more seconds would bring further deliveries if the two-second timer repeated.
    desktop.AdvanceBy(5000);
    EXPECT_EQ(Delivered(main).size(), 1u) << "once";
}

TEST_F(CMainFrameTest, WhileTheSessionIsDownTheVersionCheckWaitsAndTheConnectionStartsAgain) {
    // Without a connected session the watchdog (10 s after each start) starts a new
    // connection 1 s later, each time resetting the 15-second version check.
    Start();
    // Starts follow each other after about 10 + 1 = 11 seconds, less than the 15 the version check
    // needs, so it never falls due. A minute covers about five such rounds.
    desktop.AdvanceBy(60000);
    CMyBrowserFrame* main = frame->GetMainChatWindow();
    EXPECT_EQ(LiveChatWindows(), 1u) << "each start keeps the one main chat window";
    EXPECT_TRUE(Scripts(main, u"JSVerCheck").empty());
}

TEST_F(CMainFrameTest, ALeftClickOnTheTrayIconBringsUpTheMainChatWindow) {
    Start();
    // The click comes before the one-second timer has been given time to open the window, so the
    // click itself has to make it.
    TrayClick(MouseButton::Left);
    desktop.RunUntilIdle();
    ASSERT_EQ(LiveChatWindows(), 1u) << "made when there is none";
    CMyBrowserFrame* main = frame->GetMainChatWindow();
    HWND hwnd = main->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(hwnd));

    // The handle is kept from the first click on, so each later step shows that the same window is
    // brought back and not replaced.
    ShowWindow(hwnd, SW_HIDE);
    TrayClick(MouseButton::Left);
    desktop.RunUntilIdle();
    EXPECT_TRUE(IsWindowVisible(hwnd)) << "a hidden one is shown";

    ShowWindow(hwnd, SW_MINIMIZE);
    // A double click has to work like a single one, here on a minimised window.
    desktop.DoubleClickTrayIcon(controller, 0);
    desktop.RunUntilIdle();
    EXPECT_FALSE(IsIconic(hwnd)) << "a minimised one is restored";

    // Another visible window takes the foreground first; otherwise the chat window could already
    // be in front and the check would prove nothing.
    HWND other = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    TrayClick(MouseButton::Left);
    desktop.RunUntilIdle();
    EXPECT_EQ(GetForegroundWindow(), hwnd) << "a visible one comes to the front";
    DestroyWindow(other);
}

TEST_F(CMainFrameTest, TheTrayMenuListsTheAccountsOnlyWhenTheTradingProgramIsInstalled) {
    // The trading program's folder is EXEDIR inside the program's folder: here a relative
    // way from the test's executable to the case's own folder.
    const std::filesystem::path exeFolder = *lumeno::win32::LinuxPathFromWindows(GetExeFolder());
    // The configuration holds a Windows path, so the slashes of the relative path are turned into
    // backslashes.
    std::string exeDir = std::filesystem::relative(temp() / "trader", exeFolder).string();
    std::replace(exeDir.begin(), exeDir.end(), '/', '\\');
    // A name no other process has: clearing the accounts below also ends processes by it.
    const std::string exeFile = "lumeno-tray-test-" + std::to_string(getpid()) + ".exe";
    Start("[ZINTRA]\nEXEDIR=" + exeDir + "\nEXEFILE=" + exeFile + "\n");
    // The two lists pair up by position: code 0 with number 1, and code 5 with number 2. A menu id
    // is 1000 + code * 10 + number, which gives 1001 and 1052.
    Dispatch(u"<PKT><GBN>1</GBN><SEQ5V>0,5</SEQ5V><NTHS>1,2</NTHS></PKT>");
    const auto menuIds = [&] {
        // The dismissal is arranged before the click, because an open popup menu runs its own loop
        // until it is closed. The ids are then read from the last menu recorded, as each call adds
        // another.
        desktop.DismissMenu(10);
        TrayClick(MouseButton::Right);
        desktop.RunUntilIdle();
        std::vector<UINT_PTR> ids;
        const auto menus = desktop.PopupMenus();
        for (const auto& item : menus.back().items) ids.push_back(item.id);
        return ids;
    };
    const std::vector<UINT_PTR> resource = {32776, 32781, 0, 32773, 0};
    EXPECT_EQ(menuIds(), resource) << "without the trading program's executable";

    std::filesystem::create_directories(temp() / "trader");
    // An empty file is enough, since the menu depends only on the executable being there. The menu
    // is built anew for each click, so the file counts without a restart.
    WriteBytes(temp() / "trader" / exeFile, "");
    std::vector<UINT_PTR> withAccounts = resource;
    withAccounts.insert(withAccounts.end(), {1001, 1052});
    EXPECT_EQ(menuIds(), withAccounts);

    // This packet clears the accounts. The executable is still in place, so the entries can only
    // have gone for lack of accounts.
    Dispatch(u"<PKT><GBN>9000</GBN><CMD>46</CMD></PKT>");
    EXPECT_EQ(menuIds(), resource) << "without accounts";
}

TEST_F(CMainFrameTest, TrayCommandsHideAndRefreshTheMainChatWindow) {
    Start();
    // Hiding makes the main chat window first when there is none.
    desktop.ChooseMenuItem(CMainFrame::kHideCommand, 10);
    TrayClick(MouseButton::Right);
    desktop.RunUntilIdle();
    ASSERT_EQ(LiveChatWindows(), 1u);
    CMyBrowserFrame* main = frame->GetMainChatWindow();
    EXPECT_FALSE(main->IsWindowVisible());

    // The browser gets time to come up and make its first navigation, so that the count taken next
    // is a stable base for the refresh.
    desktop.AdvanceBy(100);
    const std::size_t before = BrowserOf(main)->Navigations().size();
    // Refreshing does two things to the hidden window: it shows it again and adds exactly one
    // navigation, a reload of the current page.
    SendMessageW(controller, WM_COMMAND, CMainFrame::kRefreshCommand, 0);
    EXPECT_TRUE(main->IsWindowVisible());
    ASSERT_EQ(BrowserOf(main)->Navigations().size(), before + 1);
    EXPECT_EQ(BrowserOf(main)->Navigations().back().kind,
              lumeno::cef::scripted::ScriptedBrowser::NavigationKind::Reload);
}

TEST_F(CMainFrameTest, ExitAsksFirstAndClosesOnlyOnYes) {
    Start("[ZINTRA]\nTIT=알리미\n");
    // The answer is arranged beforehand, because the message box is modal and SendMessageW returns
    // only after it has been answered.
    desktop.AnswerMessageBox(IDNO, 10);
    SendMessageW(controller, WM_COMMAND, CMainFrame::kExitCommand, 0);
    ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
    const auto box = desktop.MessageBoxes().front();
    // The question names the configured title, while the caption stays the program's fixed name.
    EXPECT_EQ(box.text, u"알리미 을 종료하시겠습니까?");
    EXPECT_EQ(box.caption, u"루메노넷");
    // The low four bits of the type hold the set of buttons; icon and default button flags lie
    // above them.
    EXPECT_EQ(box.type & 0xF, static_cast<UINT>(MB_YESNO));
    // RunUntilIdle returns true as long as the message loop goes on and false once the program has
    // been told to quit.
    EXPECT_TRUE(desktop.RunUntilIdle());
    EXPECT_TRUE(IsWindow(controller)) << "No keeps the program";
    EXPECT_EQ(desktop.TrayIcons().size(), 1u);

    desktop.AnswerMessageBox(IDYES, 10);
    SendMessageW(controller, WM_COMMAND, CMainFrame::kExitCommand, 0);
    EXPECT_FALSE(desktop.RunUntilIdle()) << "Yes closes the controller and ends the loop";
    EXPECT_EQ(desktop.QuitCode(), 0);
    EXPECT_FALSE(IsWindow(controller));
    EXPECT_TRUE(desktop.TrayIcons().empty()) << "the icon goes before the window";
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

TEST_F(CMainFrameTest, ATraderEntryOfTheTrayMenuAddressesItsInstance) {
    Start();
    // The lists give three instances, in this order: code 0 number 0, code 2 number 3, code 2
    // number 4. SelectedTrader reports the position in that order, so the expected values below
    // are 0, 1 and 2.
    Dispatch(u"<PKT><GBN>1</GBN><SEQ5V>0,2,2</SEQ5V><NTHS>0,3,4</NTHS></PKT>");
    TraderWindow first, second;
    // A trading program announces its window with its code * 10 + number as WPARAM: 0 for the
    // first instance and 23 for the second. The third never announces one.
    SendMessageW(controller, UWM_TRADER_HANDLE, 0, reinterpret_cast<LPARAM>(first.hwnd()));
    SendMessageW(controller, UWM_TRADER_HANDLE, 23, reinterpret_cast<LPARAM>(second.hwnd()));
    const LPARAM self = reinterpret_cast<LPARAM>(controller);

    // 1023 - 1000 = 23 leads to the second window, which receives command 2 with the controller's
    // handle.
    SendMessageW(controller, WM_COMMAND, 1023, 0);  // broker code 2, number 3
    EXPECT_EQ(second.Commands(), (std::vector<TraderWindow::Command>{{2, self}}));
    EXPECT_EQ(frame->SelectedTrader(), 1);
    SendMessageW(controller, WM_COMMAND, 1000, 0);  // broker code 0, number 0
    EXPECT_EQ(first.Commands(), (std::vector<TraderWindow::Command>{{2, self}}));
    EXPECT_EQ(frame->SelectedTrader(), 0);
    SendMessageW(controller, WM_COMMAND, 1024, 0);  // known, but its window is not
    EXPECT_EQ(frame->SelectedTrader(), 2);
    // An id that matches no instance leaves the earlier selection as it was.
    SendMessageW(controller, WM_COMMAND, 1099, 0);  // no such instance
    EXPECT_EQ(frame->SelectedTrader(), 2);
    // The total is still two, so neither of the last two commands reached a window belonging to
    // another instance.
    EXPECT_EQ(first.Commands().size() + second.Commands().size(), 2u);
}

// The clock is not moved between sending and checking, so the packets must reach the page without
// waiting for a timer. The bytes are UTF-8 and arrive as UTF-16, which the Korean text checks.
TEST_F(CMainFrameTest, PacketsFromAnotherInstanceReachTheMainPageAtOnce) {
    Start();
    CMyBrowserFrame* main = MainChatWindow();
    const std::string text = "<PKT><GBN>9000</GBN><CMD>51</CMD><URI>채팅</URI></PKT>";
    EXPECT_EQ(SendBytes(COPYDATA_PACKET, text + '\0'), 0);
    // The packet ends at its first zero byte; other kinds of data are not packets.
    SendBytes(COPYDATA_PACKET, std::string("<PKT><GBN>3</GBN></PKT>\0junk", 28));
    // This text would be a valid packet, so only its kind keeps it from the page.
    SendBytes(0x8197, "<PKT><GBN>4</GBN></PKT>");
    EXPECT_EQ(Delivered(main),
              (std::vector<std::u16string>{
                  DeliveryOf(u"<PKT><GBN>9000</GBN><CMD>51</CMD><URI>채팅</URI></PKT>"),
                  DeliveryOf(u"<PKT><GBN>3</GBN></PKT>")}));
}

TEST_F(CMainFrameTest, APacketFromAnotherInstanceMakesTheMainChatWindowWhenThereIsNone) {
    Start();
    // The length of 23 covers just the packet, without a closing zero, so its end has to come from
    // the size sent along.
    SendBytes(COPYDATA_PACKET, std::string("<PKT><GBN>5</GBN></PKT>", 23));
    EXPECT_EQ(LiveChatWindows(), 1u);
}

TEST_F(CMainFrameTest, ClosingRemovesTheTrayIconDestroysItAndEndsTheLoop) {
    Start();
    // WM_CLOSE is posted, so the message loop handles it. Unlike the exit command it asks no
    // question, and no answer is arranged here.
    PostMessageW(controller, WM_CLOSE, 0, 0);
    EXPECT_FALSE(desktop.RunUntilIdle());
    EXPECT_EQ(desktop.QuitCode(), 0);
    EXPECT_FALSE(IsWindow(controller));
    EXPECT_TRUE(desktop.TrayIcons().empty());
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    // The search by class name confirms that no controller window is left for another instance to
    // find.
    EXPECT_EQ(FindWindowW(CMainFrame::kClassName, nullptr), nullptr);
}

}  // namespace
