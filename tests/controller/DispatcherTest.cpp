// The command dispatcher: window registration, trading-program handles, the show request,
// every row of the command table, member data with the auto-start read-back, and service
// records — the alarm defaults and the fan-out to every chat window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ControllerFixture.h"
#include "app/AppHelpers.h"
#include "app/PointerLoan.h"
#include "app/UserMessages.h"
#include "platform/win32/kernel32/ChildProcess.h"
#include "support/ProgramFiles.h"
#include "win32/Windows.h"

// Kept outside the unnamed namespace so that the templates behind EXPECT_EQ can find it by
// argument-dependent lookup.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Lets a failed comparison show a rectangle as its four edges, such as (100,100,400,500), instead
// of raw bytes.
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

namespace {

using lumeno::cef::scripted::ScriptedBrowser;
using lumeno::controller::testing::ControllerFixture;
using lumeno::controller::testing::TraderWindow;
using lumeno::win32::testing::ChildProcess;
using Texts = std::vector<std::u16string>;
using Commands = std::vector<TraderWindow::Command>;

// Each case begins with the main chat window already registered, so every window count below
// includes it: one room opened gives a list of two.
class DispatcherTest : public ControllerFixture {
protected:
    // The program as it runs: the controller and its main chat window, with its page.
    void SetUp() override {
        ControllerFixture::SetUp();
        Start();
        main = MainChatWindow();
        // Cases use `main` without checking it. A fatal failure in SetUp makes gtest skip the test
        // body, so a missing window stops here rather than as a null access later.
        ASSERT_NE(main, nullptr);
    }
    // `fields` is pasted in after CMD as it stands, without escaping. Command(20, u"<TP>3</TP>")
    // gives <PKT><GBN>9000</GBN><CMD>20</CMD><TP>3</TP></PKT>.
    static std::u16string Command(int cmd, const std::u16string& fields = u"") {
        return u"<PKT><GBN>9000</GBN><CMD>" + Decimal(cmd) + u"</CMD>" + fields + u"</PKT>";
    }
    static std::u16string Decimal(long long n) {
        const std::string s = std::to_string(n);
        // The digits and the minus sign are ASCII, so widening each char by itself gives the right
        // UTF-16 text.
        return std::u16string(s.begin(), s.end());
    }
    // The auto-start value "LUMENO" of the machine-wide Run key, if any.
    static std::optional<std::u16string> RunValue() {
        // A missing key and a missing value both come back as nullopt, so a caller cannot tell
        // them apart here.
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                          0, KEY_READ, &key) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        WCHAR value[1024] = {};
        // The size goes in as bytes, not characters: 1024 characters of two bytes each make 2048.
        DWORD size = sizeof value;
        const LSTATUS read = RegQueryValueExW(key, u"LUMENO", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        if (read != ERROR_SUCCESS) return std::nullopt;
        return std::u16string(value);
    }
    // Counts entries whose window still exists. The list's own size would not do, since a window
    // destroyed from outside stays listed until the next removal message.
    std::size_t LiveChatWindows() const {
        std::size_t n = 0;
        for (const auto& entry : frame->ChatWindows()) n += IsWindow(entry.hWnd) ? 1 : 0;
        return n;
    }
    // A chat window of `kind` titled `title`.
    CMyBrowserFrame* Window(int kind, const std::u16string& title,
                            const std::u16string& fields = u"") {
        // Goes through CMD 20 with route 0, so the new window has no opener. The title has to be
        // unused: with one that is already open, the command finds that window instead of making
        // another.
        return OpenChatWindow(Command(
            20, u"<DLGTIT>" + title + u"</DLGTIT><TP>" + Decimal(kind) + u"</TP>" + fields));
    }
    // What the main chat page got after the first `skip` deliveries.
    Texts DeliveredToMainAfter(std::size_t skip) const {
        const Texts all = Delivered(main);
        // `skip` is limited to the number of deliveries: skipping 3 of 5 leaves the last two, and
        // skipping 3 of 2 gives an empty list instead of an iterator past the end.
        return Texts(all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())),
                     all.end());
    }

    // Set once in SetUp and not refreshed. A case that destroys this window has to ask the frame
    // for the new one.
    CMyBrowserFrame* main = nullptr;
};

// ---- Registration ----------------------------------------------------------------------

TEST_F(DispatcherTest, AChatWindowRegistersOnceAndOtherWindowsNever) {
    CMyBrowserFrame* room = Window(2, u"방");
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(frame->ChatWindows().size(), 2u);
    EXPECT_EQ(frame->ChatWindows()[0].window, main);
    EXPECT_EQ(frame->ChatWindows()[1].window, room);
    EXPECT_EQ(frame->ChatWindows()[1].hWnd, room->GetSafeHwnd());

    // Three additions that must change nothing: a window already in the list, a live window that
    // is not a chat window, and a number that is no window at all.
    SendMessageW(controller, UWM_ADD_WINDOW, reinterpret_cast<WPARAM>(room->GetSafeHwnd()), 0);
    TraderWindow notAChatWindow;
    SendMessageW(controller, UWM_ADD_WINDOW, reinterpret_cast<WPARAM>(notAChatWindow.hwnd()), 0);
    SendMessageW(controller, UWM_ADD_WINDOW, 0x7654321, 0);
    EXPECT_EQ(frame->ChatWindows().size(), 2u);
}

TEST_F(DispatcherTest, RemovingAWindowDestroysItAndDropsEntriesOfWindowsThatAreGone) {
    CMyBrowserFrame* a = Window(3, u"a");
    CMyBrowserFrame* b = Window(3, u"b");
    CMyBrowserFrame* c = Window(3, u"c");
    const HWND ha = a->GetSafeHwnd(), hb = b->GetSafeHwnd(), hc = c->GetSafeHwnd();
    // The main window and the three opened here.
    ASSERT_EQ(frame->ChatWindows().size(), 4u);

    // A window gone without its own removal message (destroyed from outside) stays in the
    // list, harmless, until the next removal.
    DestroyWindow(hb);
    ASSERT_EQ(frame->ChatWindows().size(), 4u);
    // The handle matches no entry, yet the message still sweeps the list: the entry of the
    // destroyed `b` goes and the count falls from 4 to 3, while the two live windows stay.
    SendMessageW(controller, UWM_REMOVE_WINDOW, 0x7654321, 0);  // never registered
    ASSERT_EQ(frame->ChatWindows().size(), 3u);
    EXPECT_TRUE(IsWindow(ha) && IsWindow(hc));

    PostMessageW(controller, UWM_REMOVE_WINDOW, reinterpret_cast<WPARAM>(hc), 0);
    desktop.RunUntilIdle();
    EXPECT_FALSE(IsWindow(hc)) << "a window still there is destroyed (its object goes with it)";
    // The main window and `a` are left, in the order they were registered.
    ASSERT_EQ(frame->ChatWindows().size(), 2u);
    EXPECT_EQ(frame->ChatWindows()[1].hWnd, ha);

    // A chat window closing by itself posts its removal.
    PostMessageW(ha, WM_CLOSE, 0, 0);
    // One run is enough for both steps: handling WM_CLOSE posts the removal message, and the loop
    // continues until that has been handled too.
    desktop.RunUntilIdle();
    ASSERT_EQ(frame->ChatWindows().size(), 1u);
    EXPECT_EQ(frame->ChatWindows()[0].window, main);
}

TEST_F(DispatcherTest, TradingProgramsReportTheirWindowsByKey) {
    // The two lists pair up by position into (5,5), (5... no
    Dispatch(u"<PKT><GBN>1</GBN><SEQ5V>5,5,2</SEQ5V><NTHS>2,3,3</NTHS></PKT>");
    TraderWindow trader;
    const LPARAM w = reinterpret_cast<LPARAM>(trader.hwnd());
    // placeholder
    EXPECT_EQ(SendMessageW(controller, UWM_TRADER_HANDLE, 52, w), 0);
    SendMessageW(controller, UWM_TRADER_HANDLE, 99, w);  // no such instance
    ASSERT_EQ(frame->Traders().size(), 3u);
    EXPECT_EQ(frame->Traders()[0].hWnd, trader.hwnd());
    EXPECT_EQ(frame->Traders()[1].hWnd, nullptr);
    EXPECT_EQ(frame->Traders()[2].hWnd, nullptr);
    // A trading-program command reaching the controller itself does nothing.
    EXPECT_EQ(SendMessageW(controller, UWM_TRADER_COMMAND, 2, 0), 0);
}

TEST_F(DispatcherTest, TheShowRequestOfASecondStartBringsTheMainChatWindowForward) {
    main->ShowWindow(SW_HIDE);
    PostMessageW(controller, UWM_SHOW_MAIN, 0, 0);
    desktop.RunUntilIdle();
    EXPECT_TRUE(main->IsWindowVisible());
    EXPECT_EQ(GetForegroundWindow(), main->GetSafeHwnd());

    // The destroyed window's entry may still be listed, so the case counts live windows and asks
    // the frame again instead of using `main`.
    DestroyWindow(main->GetSafeHwnd());
    PostMessageW(controller, UWM_SHOW_MAIN, 0, 0);
    desktop.RunUntilIdle();
    ASSERT_EQ(LiveChatWindows(), 1u) << "made when there is none";
    EXPECT_TRUE(frame->GetMainChatWindow()->IsWindowVisible());
}

// ---- Packets ---------------------------------------------------------------------------

TEST_F(DispatcherTest, OnlyAPacketItsSenderLendsOnThisThreadIsFollowed) {
    // Its pointer would not be this process's record: the packet is left alone, whether
    // another thread sends it (lent there or not) or anyone posts it.
    PacketText packet(u"<PKT><GBN>2</GBN></PKT>");
    const auto wParam = reinterpret_cast<WPARAM>(&packet);
    std::atomic<bool> done{false};
    std::atomic<LRESULT> result{-1};
    // The send from the other thread blocks until this thread handles the message, so the loop
    // below has to keep running the desktop; joining straight away would deadlock. The loan is
    // made on that other thread and so does not count here.
    std::thread other([&] {
        const PointerLoan loan(&packet);
        result = SendMessageW(controller, UWM_PACKET, wParam, 1);
        done = true;
    });
    while (!done) {
        desktop.RunUntilIdle();
        std::this_thread::yield();
    }
    other.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(PostMessageW(controller, UWM_PACKET, wParam, 1));
    EXPECT_EQ(SendMessageW(controller, UWM_PACKET, wParam, 1), 0) << "sent here, not lent";
    // The posted message is handled only when the desktop runs, and a delivery would follow on a
    // later tick, so the check for silence waits for both. `packet` outlives them.
    desktop.AdvanceBy(500);
    EXPECT_TRUE(Delivered(main).empty());
    EXPECT_EQ(SendMessageW(controller, UWM_PACKET, 0, 1), 0) << "no record, nothing done";

    {
        // The same record and route now lead to a delivery, which shows that the silence before
        // came from the missing loan and not from the record.
        const PointerLoan loan(&packet);
        SendMessageW(controller, UWM_PACKET, wParam, 1);
    }
    desktop.AdvanceBy(500);
    EXPECT_FALSE(Delivered(main).empty()) << "a lent one is";
}

// One row of the routing table: settings are dispatched first, then the packet with its route.
// Route 1 reaches the chat pages, while routes 0 and 2 deliver nothing to them.
struct RouteCase {
    const char* name;
    std::u16string settings;  // fields of the alarm settings record
    std::u16string packet;
    LPARAM route;
    std::u16string delivered;  // what every chat page gets; empty: nothing
};

class RouteTest : public DispatcherTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, ServiceRecordsGetTheAlarmDefaultsAndReachEveryChatWindow) {
    const RouteCase& c = GetParam();
    // Sent even when the row has no fields, so the settings in force are the row's own and hold no
    // ALARM, CLOSESEC or SOUND unless it names them.
    Dispatch(Command(30, c.settings));
    CMyBrowserFrame* room = Window(2, u"방");
    // Counted after the room is open and just before the packet, so that only this packet's
    // deliveries are compared. The room is new and needs no such offset.
    const std::size_t before = Delivered(main).size();

    const std::u16string after = Dispatch(c.packet, c.route);
    desktop.AdvanceBy(300);
    // An empty text means no delivery at all, which is not the same as one delivery of an empty
    // record.
    const Texts expected = c.delivered.empty() ? Texts{} : Texts{DeliveryOf(c.delivered)};
    EXPECT_EQ(DeliveredToMainAfter(before), expected);
    EXPECT_EQ(Delivered(room), expected);
    // The defaults are filled into the sender's own record.
    if (!c.delivered.empty()) {
        EXPECT_EQ(after, c.delivered);
    }
}

// The ASCII percent sign is expected back as the full-width "％" in every row that delivers this
// record, including the one with the alarm off, so that change does not depend on the defaults
// being filled in.
const std::u16string kAlert = u"<PKT><GBN>2005</GBN><MSG>삼성전자 +5%</MSG></PKT>";

// A record 2005 without CLOSESEC and SOUND gets 20 and ON when the settings are silent, or the
// configured 7 and OFF. The row names become test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Routes, RouteTest,
    ::testing::Values(
        RouteCase{"AlarmAbsentMeansOn", u"", kAlert, 1,
                  u"<PKT><GBN>2005</GBN><MSG>삼성전자 +5％</MSG><CLOSESEC>20</CLOSESEC>"
                  u"<SOUND>ON</SOUND></PKT>"},
        RouteCase{"ConfiguredDefaults",
                  u"<ALARM>ON</ALARM><CLOSESEC>7</CLOSESEC><SOUND>OFF</SOUND>", kAlert, 1,
                  u"<PKT><GBN>2005</GBN><MSG>삼성전자 +5％</MSG><CLOSESEC>7</CLOSESEC>"
                  u"<SOUND>OFF</SOUND></PKT>"},
        // Anything but "ON" exactly: no popup, and the record goes out as it came.
        RouteCase{"AlarmOff", u"<ALARM>on</ALARM>", kAlert, 1,
                  u"<PKT><GBN>2005</GBN><MSG>삼성전자 +5％</MSG></PKT>"},
        // Presence is a plain substring test on the whole text.
        RouteCase{"SoundMentionedAnywhere", u"",
                  u"<PKT><GBN>2005</GBN><MSG>SOUND</MSG><CLOSESEC>3</CLOSESEC></PKT>", 1,
                  u"<PKT><GBN>2005</GBN><MSG>SOUND</MSG><CLOSESEC>3</CLOSESEC></PKT>"},
        RouteCase{"OtherRecordsUnchanged", u"", u"<PKT><GBN>3000</GBN><A>\"</A></PKT>", 1,
                  u"<PKT><GBN>3000</GBN><A>\"</A></PKT>"},
        RouteCase{"ExecuteOnly", u"", kAlert, 0, u""},
        RouteCase{"ToTheService", u"", kAlert, 2, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DispatcherTest, FannedOutRecordsArriveInOrderOnePerTickInEveryWindow) {
    CMyBrowserFrame* room = Window(2, u"방");
    const std::size_t before = Delivered(main).size();
    // All three are dispatched before any time passes, so they have to queue in each window; the
    // 350 ms that follow leave room for three ticks.
    for (int i = 0; i < 3; ++i) Dispatch(u"<PKT><GBN>3</GBN><N>" + Decimal(i) + u"</N></PKT>", 1);
    desktop.AdvanceBy(350);
    const Texts expected = {DeliveryOf(u"<PKT><GBN>3</GBN><N>0</N></PKT>"),
                            DeliveryOf(u"<PKT><GBN>3</GBN><N>1</N></PKT>"),
                            DeliveryOf(u"<PKT><GBN>3</GBN><N>2</N></PKT>")};
    EXPECT_EQ(DeliveredToMainAfter(before), expected);
    EXPECT_EQ(Delivered(room), expected);
    DestroyWindow(room->GetSafeHwnd());
    Dispatch(u"<PKT><GBN>3</GBN></PKT>", 1);  // a gone window is skipped
    desktop.AdvanceBy(200);
    // Three earlier deliveries and this one. The destroyed room is still in the list, and its
    // entry must not keep the record from the main window.
    EXPECT_EQ(Delivered(main).size(), before + 4);
}

// ---- Member data -----------------------------------------------------------------------

struct MemberCase {
    const char* name;
    std::u16string fields;
    int memberNumber;
    std::vector<std::pair<int, int>> traders;
};

class MemberDataTest : public DispatcherTest, public ::testing::WithParamInterface<MemberCase> {};

TEST_P(MemberDataTest, RebuildsTheTraderList) {
    // Leaves member number 1 and the instance (9,9) behind, so that each row shows the old values
    // being replaced and not merged.
    Dispatch(u"<PKT><GBN>1</GBN><MBRNO>1</MBRNO><SEQ5V>9</SEQ5V><NTHS>9</NTHS></PKT>");
    TraderWindow old;
    // Key 99 is 9 times ten plus 9. The instance gets a window so that a handle carried over into
    // the new list would be noticed.
    SendMessageW(controller, UWM_TRADER_HANDLE, 99, reinterpret_cast<LPARAM>(old.hwnd()));
    Dispatch(u"<PKT><GBN>1</GBN>" + GetParam().fields + u"</PKT>", 2);
    // Rows without MBRNO expect 0, so an absent number resets the earlier 1 instead of keeping it.
    EXPECT_EQ(frame->MemberNumber(), GetParam().memberNumber);
    std::vector<std::pair<int, int>> traders;
    for (const _SECHANDLE& trader : frame->Traders()) {
        traders.emplace_back(trader.nSec, trader.nNth);
        EXPECT_EQ(trader.hWnd, nullptr) << "windows are learned again";
    }
    EXPECT_EQ(traders, GetParam().traders);
}

// Pairing is by position, and a missing second number counts as 0: "1,2" with "1" gives (1,1) and
// (2,0). Repeats are dropped by the whole pair, so (1,1), (1,1), (3,0), (1,1) leaves (1,1) and
// (3,0). A first number of 0 is a valid entry.
INSTANTIATE_TEST_SUITE_P(
    Lists, MemberDataTest,
    ::testing::Values(
        MemberCase{
            "Pairs", u"<MBRNO>77</MBRNO><SEQ5V>0,5</SEQ5V><NTHS>1,2</NTHS>", 77, {{0, 1}, {5, 2}}},
        MemberCase{"FewerNumbers", u"<SEQ5V>1,2</SEQ5V><NTHS>1</NTHS>", 0, {{1, 1}, {2, 0}}},
        MemberCase{"RepeatedPairsOnce",
                   u"<SEQ5V>1,1,3,1</SEQ5V><NTHS>1,1,0,1</NTHS>",
                   0,
                   {{1, 1}, {3, 0}}},
        MemberCase{"NoAccounts", u"<MBRNO>5</MBRNO>", 5, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class AutoStartStateTest : public DispatcherTest {
protected:
    static constexpr const char16_t* kRun = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    static void SetRunValue(const char16_t* name, const std::u16string& command) {
        HKEY key = nullptr;
        // Creates the key or opens the existing one, so the helper can be called repeatedly within
        // a case.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }
    // STARTUP of the alarm settings after member data, which waits 500 ms first.
    std::u16string StartupAfterMemberData() {
        Dispatch(u"<PKT><GBN>1</GBN></PKT>");
        // The fallback text "absent" tells a STARTUP field that is not there from one that is
        // empty.
        return frame->AlarmSettings().GetValue(u"STARTUP", u"absent");
    }
};

TEST_F(AutoStartStateTest, StartupTellsWhetherTheRunKeyHoldsTheProgram) {
    EXPECT_EQ(StartupAfterMemberData(), u"absent") << "without the key it is left as it was";
    SetRunValue(u"OTHER", u"x");
    // The key now exists but holds only another program's value, so the answer changes from
    // untouched to "0".
    EXPECT_EQ(StartupAfterMemberData(), u"0");
    // Registry value names ignore case, so the lower-case name has to count as the program's
    // entry.
    SetRunValue(u"lumeno", u"\"Z:\\opt\\lumeno\\Lumeno.exe\"");
    EXPECT_EQ(StartupAfterMemberData(), u"1");
    // A command longer than the 256 bytes read is there all the same.
    SetRunValue(u"LUMENO", u"\"Z:\\" + std::u16string(300, u'a') + u"\\Lumeno.exe\"");
    EXPECT_EQ(StartupAfterMemberData(), u"1");
}

// ---- The command table -----------------------------------------------------------------

TEST_F(DispatcherTest, UnlistedCommandsDoNothing) {
    // Counts every window on the desktop and not only chat windows, so a popup or message box
    // opened by mistake would show as well.
    const auto windows = desktop.Windows().size();
    for (int cmd : {0, 1, 44, 99, 9000}) Dispatch(Command(cmd, u"<URL>http://x/</URL>"), 0);
    desktop.AdvanceBy(200);
    EXPECT_EQ(desktop.Windows().size(), windows);
    EXPECT_TRUE(Delivered(main).empty());
    EXPECT_TRUE(desktop.Balloons().empty());
}

TEST_F(DispatcherTest, Cmd20OpensAWindowOnceAndThenOnlyBringsItForward) {
    CMyBrowserFrame* room = OpenChatWindow(Command(20, u"<DLGTIT>방 1</DLGTIT><TP>2</TP>"));
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsWindowVisible());
    EXPECT_EQ(GetMenu(room->GetSafeHwnd()), nullptr);
    EXPECT_EQ(GetForegroundWindow(), room->GetSafeHwnd());

    room->ShowWindow(SW_MINIMIZE);
    // The title alone decides: the packet finds the open room and returns the same object, and the
    // live count stays at the main window and this one.
    EXPECT_EQ(OpenChatWindow(Command(20, u"<DLGTIT>방 1</DLGTIT><TP>2</TP>")), room);
    EXPECT_EQ(LiveChatWindows(), 2u);
    EXPECT_FALSE(room->IsIconic()) << "restored";
    room->ShowWindow(SW_HIDE);
    // The kind is left out on purpose, since finding an open window does not depend on TP.
    OpenChatWindow(Command(20, u"<DLGTIT>방 1</DLGTIT>"));
    EXPECT_TRUE(room->IsWindowVisible()) << "shown";
    // Titles match exactly.
    OpenChatWindow(Command(20, u"<DLGTIT>방 10</DLGTIT>"));
    // "방 10" begins with "방 1", so a prefix comparison would have found the first room; a third
    // window shows that the whole title is compared.
    EXPECT_EQ(LiveChatWindows(), 3u);
}

TEST_F(DispatcherTest, Cmd20WithoutTitleFindsAWindowWithoutTitle) {
    CMyBrowserFrame* untitled = OpenChatWindow(Command(20, u"<TP>3</TP>"));
    ASSERT_NE(untitled, nullptr);
    // The missing title reads as empty and matches the untitled window, although this packet has
    // an address and no kind.
    EXPECT_EQ(OpenChatWindow(Command(20, u"<URL>http://x/</URL>")), untitled);
    EXPECT_EQ(LiveChatWindows(), 2u);
}

TEST_F(DispatcherTest, Cmd20MovesAFollowingWindowKeepingItsRightAndBottomEdges) {
    CMyBrowserFrame* opener = Window(2, u"방");
    // Opened from a window: attached to it and following it.
    PacketText open(Command(
        20, u"<DLGTIT>곁</DLGTIT><TP>3</TP><XX>100</XX><YY>100</YY><WW>300</WW><HH>400</HH>"));
    const PointerLoan loan(&open);
    // The route is the opener's window handle, which is how the dispatcher learns whom to attach
    // the new window to.
    SendMessageW(controller, UWM_PACKET, reinterpret_cast<WPARAM>(&open),
                 reinterpret_cast<LPARAM>(opener->GetSafeHwnd()));
    desktop.AdvanceBy(100);
    CMyBrowserFrame* side = nullptr;
    for (const auto& entry : frame->ChatWindows()) {
        if (Title(entry.hWnd) == u"곁") side = entry.window;
    }
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->m_hOpener, opener->GetSafeHwnd());
    EXPECT_TRUE(side->m_bFollow);
    EXPECT_EQ(opener->m_hAttachedChild, side->GetSafeHwnd());
    // Left and top come from XX and YY; right is 100 + 300 = 400 and bottom is 100 + 400 = 500.
    ASSERT_EQ(Rect(side->GetSafeHwnd()), (RECT{100, 100, 400, 500}));
    // Taken before the moves, so that the loads they cause can be told from the window's first
    // one.
    const std::size_t loads = BrowserOf(side)->Navigations().size();

    Dispatch(Command(20, u"<DLGTIT>곁</DLGTIT><XX>150</XX><YY>120</YY><URL>http://x/a</URL>"));
    // Only the left and top edges move. Right and bottom stay at 400 and 500, so the width shrinks
    // from 300 to 250.
    EXPECT_EQ(Rect(side->GetSafeHwnd()), (RECT{150, 120, 400, 500}));
    Dispatch(Command(20, u"<DLGTIT>곁</DLGTIT><WW>500</WW>"));
    // A given width sets the right edge from the current left one, 150 + 500 = 650; the other
    // edges stay.
    EXPECT_EQ(Rect(side->GetSafeHwnd()), (RECT{150, 120, 650, 500}));
    // A corner outside the work area grown by 5 pixels: no move, the address still loads.
    Dispatch(Command(20, u"<DLGTIT>곁</DLGTIT><XX>1000</XX><WW>926</WW><URL>http://x/b</URL>"));
    EXPECT_EQ(Rect(side->GetSafeHwnd()), (RECT{150, 120, 650, 500}));
    // The right edge would be 1000 + 924 = 1924, just inside the limit, where the 1926 of the
    // packet before was refused. The missing YY leaves the top at 120.
    Dispatch(Command(20, u"<DLGTIT>곁</DLGTIT><XX>1000</XX><WW>924</WW>"));
    EXPECT_EQ(Rect(side->GetSafeHwnd()), (RECT{1000, 120, 1924, 500}));
    // Each packet's URL is loaded, an absent one as the service's base address.
    Texts urls;
    for (std::size_t i = loads; i < BrowserOf(side)->Navigations().size(); ++i) {
        urls.push_back(BrowserOf(side)->Navigations()[i].url);
    }
    // Four packets, four loads: the two without URL load the base address, and the refused move
    // still loads its own.
    EXPECT_EQ(urls,
              (Texts{u"http://x/a", u"http://127.0.0.1/", u"http://x/b", u"http://127.0.0.1/"}));

    // Without the follow flag it stays where it is and loads nothing.
    side->m_bFollow = FALSE;
    Dispatch(Command(20, u"<DLGTIT>곁</DLGTIT><XX>10</XX><URL>http://x/c</URL>"));
    EXPECT_EQ(Rect(side->GetSafeHwnd()).left, 1000);
    // Still the four loads counted above, so the packet's address was ignored along with its
    // position.
    EXPECT_EQ(BrowserOf(side)->Navigations().size(), loads + 4);
}

TEST_F(DispatcherTest, Cmd20AttachesANewWindowOnlyToASenderThatIsStillAWindow) {
    // A sender that is not a chat window (a popup browser window, say) becomes the opener,
    // but has no attached child to keep; a sender that is gone, or a route code, attaches
    // nothing.
    TraderWindow popup;
    TraderWindow gone;
    // The handle is kept after the window is destroyed, to act as a sender that has closed in the
    // meantime.
    const HWND goneWindow = gone.hwnd();
    DestroyWindow(goneWindow);
    // A route is either a window handle or a small code in the same LPARAM. The rows expect an
    // opener only when the value is a handle of a window that still exists.
    const struct {
        const char16_t* title;
        LPARAM route;
        HWND opener;
    } cases[] = {
        {u"from a popup", reinterpret_cast<LPARAM>(popup.hwnd()), popup.hwnd()},
        {u"from a gone window", reinterpret_cast<LPARAM>(goneWindow), nullptr},
        {u"executed", 0, nullptr},
        {u"from the service", 1, nullptr},
        {u"for the service", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        CMyBrowserFrame* opened = OpenChatWindow(
            Command(20, u"<DLGTIT>" + std::u16string(c.title) + u"</DLGTIT>"), c.route);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->m_hOpener, c.opener);
        // Following goes together with having an opener; a window opened without one stays on its
        // own.
        EXPECT_EQ(opened->m_bFollow, c.opener != nullptr ? TRUE : FALSE);
    }
}

TEST_F(DispatcherTest, ARoomsPageOpensItsSideWindowWhichFollowsTheRoom) {
    lumeno::cef::scripted::ScriptedPage page;
    // The page calls jsPacket as soon as it loads, and the packet has no DLGTIT, so the side
    // window's title has to come from the room that sent it.
    page.onLoad = {lumeno::cef::scripted::PageAction::CallNative(
        u"jsPacket", {lumeno::cef::scripted::ScriptValue::String(
                         u"<PKT><GBN>9000</GBN><CMD>20</CMD><TP>4</TP><URL>http://127.0.0.1/side"
                         u"</URL></PKT>")})};
    // Added before the room opens, because the room loads this address while it is being opened.
    engine->AddPage(u"http://127.0.0.1/room", page);
    CMyBrowserFrame* room = Window(2, u"방", u"<URL>http://127.0.0.1/room</URL>");
    ASSERT_NE(room, nullptr);
    // The room's page load leads to a second window with a page of its own, so more time is given
    // than OpenChatWindow waits.
    desktop.AdvanceBy(200);
    CMyBrowserFrame* side = nullptr;
    for (const auto& entry : frame->ChatWindows()) {
        if (IsWindow(entry.hWnd) && Title(entry.hWnd) == u"방,s") side = entry.window;
    }
    ASSERT_NE(side, nullptr) << "the side window is known by the room's title and \",s\"";
    EXPECT_EQ(side->m_hOpener, room->GetSafeHwnd());
    EXPECT_TRUE(side->m_bFollow);
    EXPECT_EQ(room->m_hAttachedChild, side->GetSafeHwnd());
}

TEST_F(DispatcherTest, Cmd20ReloadsATradingProgramPage) {
    CMyBrowserFrame* page = Window(5, u"Q5V");
    const std::size_t loads = BrowserOf(page)->Navigations().size();
    Dispatch(Command(20, u"<DLGTIT>Q5V</DLGTIT><URL>http://x/other</URL>"));
    // One more navigation, and it is a reload: for a window of kind 5 the packet's address is not
    // loaded.
    ASSERT_EQ(BrowserOf(page)->Navigations().size(), loads + 1);
    EXPECT_EQ(BrowserOf(page)->Navigations().back().kind, ScriptedBrowser::NavigationKind::Reload);
}

TEST_F(DispatcherTest, Cmd25ClosesEveryChatRoomAndNothingElse) {
    // Handles are kept instead of object pointers, because the window objects are gone once the
    // rooms close and only a handle can still be tested.
    const HWND rooms[] = {Window(2, u"방 1")->GetSafeHwnd(), Window(2, u"방 2")->GetSafeHwnd()};
    const HWND plain = Window(3, u"보통")->GetSafeHwnd();
    Dispatch(Command(25));
    desktop.RunUntilIdle();
    EXPECT_FALSE(IsWindow(rooms[0]) || IsWindow(rooms[1]));
    EXPECT_TRUE(IsWindow(plain));
    EXPECT_TRUE(IsWindow(main->GetSafeHwnd()));
    // The main window and the plain one of kind 3, so the closed rooms have left the list as well.
    EXPECT_EQ(frame->ChatWindows().size(), 2u);
}

TEST_F(DispatcherTest, Cmd26ShowsItsMessageAsTheTrayBalloon) {
    Dispatch(Command(26, u"<MSG>새 쪽지가 왔습니다</MSG>"));
    Dispatch(Command(26, u"<MSG>" + std::u16string(300, u'가') + u"</MSG>"));
    ASSERT_EQ(desktop.Balloons().size(), 2u);
    EXPECT_EQ(desktop.Balloons()[0].text, u"새 쪽지가 왔습니다");
    EXPECT_EQ(desktop.Balloons()[0].title, u"");
    // The text of 300 characters is cut to 255, which with the terminator fills the 256 characters
    // a tray balloon's text can hold.
    EXPECT_EQ(desktop.Balloons()[1].text, std::u16string(255, u'가'));
}

TEST_F(DispatcherTest, Cmd30KeepsTheAlarmSettingsAndSwitchesTheAutoStartEntry) {
    const std::u16string on = Command(30, u"<ALARM>OFF</ALARM><STARTUP>1</STARTUP>");
    Dispatch(on);
    EXPECT_EQ(frame->AlarmSettings().GetText(), on);
    // A second application object with the same registry key reads the profile afresh, so the
    // check covers what was stored and not what the controller has in memory.
    CWinApp stored(u"루메노넷");
    stored.SetRegistryKey(u"Lumeno");
    EXPECT_EQ(stored.GetProfileString(u"ALARM", u"CFG", u""), on);
    // The program's own path, quoted so that a folder with blanks stays one path; the
    // desktop starts it at login.
    EXPECT_EQ(RunValue(), u"\"" + GetExeFolder() + u"\\Lumeno.exe\"");
    EXPECT_TRUE(std::filesystem::exists(temp() / "home/.config/autostart/LUMENO.desktop"));

    // Turning STARTUP off has to remove both traces, the registry value and the desktop file,
    // while the settings themselves are replaced by the new text.
    Dispatch(Command(30, u"<ALARM>ON</ALARM><STARTUP>0</STARTUP>"));
    EXPECT_EQ(RunValue(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(temp() / "home/.config/autostart/LUMENO.desktop"));
    EXPECT_EQ(stored.GetProfileString(u"ALARM", u"CFG", u""),
              Command(30, u"<ALARM>ON</ALARM><STARTUP>0</STARTUP>"));
}

TEST_F(DispatcherTest, Cmd6RunsOrUpdatesWhatThePageNames) {
    // Neither the program nor the updater is there: the missing updater is said.
    desktop.AnswerMessageBox(IDOK, 10);
    // The process number in both names keeps them from matching a real file, so neither can be
    // started.
    Dispatch(Command(6, u"<EXEFILE>absent-" + Decimal(getpid()) +
                            u".exe</EXEFILE><UPDFILE>"
                            u"absent-updater-" +
                            Decimal(getpid()) + u".exe</UPDFILE>"));
    ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
    EXPECT_EQ(desktop.MessageBoxes()[0].text,
              u"ZUX.exe 파일을 찾을수 없습니다.\nVamoro을 재설치 해 주세요.!");
}

struct TraderCommandCase {
    const char* name;
    std::u16string packet;
    Commands first, second;  // what the windows of (1, 1) and (2, 0) get
    int selected;            // the selected trader index afterwards (2 before)
};

// The table is built before any controller exists, so its handle cannot be written there;
// FromController puts it in when the case runs.
const LPARAM kController = -1;  // stands for the controller's handle in the table

class TraderCommandTest : public DispatcherTest,
                          public ::testing::WithParamInterface<TraderCommandCase> {
protected:
    Commands FromController(Commands commands) const {
        // Works on the by-value copy, so the shared parameter row stays unchanged.
        for (auto& c : commands) {
            if (c.sender == kController) c.sender = reinterpret_cast<LPARAM>(controller);
        }
        return commands;
    }
};

TEST_P(TraderCommandTest, ReachesTheAddressedInstancesWindows) {
    // Makes the instances (1,1), (2,0) and (3,0), whose keys are 11, 20 and 30.
    Dispatch(u"<PKT><GBN>1</GBN><SEQ5V>1,2,3</SEQ5V><NTHS>1,0,0</NTHS></PKT>");
    TraderWindow first, second;
    SendMessageW(controller, UWM_TRADER_HANDLE, 11, reinterpret_cast<LPARAM>(first.hwnd()));
    SendMessageW(controller, UWM_TRADER_HANDLE, 20, reinterpret_cast<LPARAM>(second.hwnd()));
    TraderWindow gone;
    SendMessageW(controller, UWM_TRADER_HANDLE, 30, reinterpret_cast<LPARAM>(gone.hwnd()));
    // The third instance keeps a handle whose window is gone, so commands meant for all have to
    // get past it and still reach the other two.
    DestroyWindow(gone.hwnd());
    SendMessageW(controller, WM_COMMAND, 1030, 0);  // selects index 2
    // Starts from index 2, which belongs to neither recording window, so a change of selection to
    // one of them shows.
    ASSERT_EQ(frame->SelectedTrader(), 2);

    Dispatch(GetParam().packet);
    EXPECT_EQ(first.Commands(), FromController(GetParam().first));
    EXPECT_EQ(second.Commands(), FromController(GetParam().second));
    EXPECT_EQ(frame->SelectedTrader(), GetParam().selected);
}

// A list of exactly one command with the controller as sender, so a command sent twice would fail
// the comparison.
Commands Sent(WPARAM command) { return {{command, kController}}; }

// CMD 41, 42 and 43 arrive as commands 2, 1 and 3. Without SEC they go to every instance that has
// a window; SEC 2 without NTH means (2,0), and SEC 1 with NTH 2 matches nothing. Of these rows
// only 41 to a single instance moves the selection, here to index 1.
INSTANTIATE_TEST_SUITE_P(
    Commands, TraderCommandTest,
    ::testing::Values(
        TraderCommandCase{
            "Cmd41One", u"<PKT><GBN>9000</GBN><CMD>41</CMD><SEC>2</SEC></PKT>", {}, Sent(2), 1},
        TraderCommandCase{"Cmd41All", u"<PKT><GBN>9000</GBN><CMD>41</CMD></PKT>", Sent(2), Sent(2),
                          2},
        TraderCommandCase{"Cmd41NoMatch",
                          u"<PKT><GBN>9000</GBN><CMD>41</CMD><SEC>1</SEC><NTH>2</NTH></PKT>",
                          {},
                          {},
                          2},
        TraderCommandCase{"Cmd42One",
                          u"<PKT><GBN>9000</GBN><CMD>42</CMD><SEC>1</SEC><NTH>1</NTH></PKT>",
                          Sent(1),
                          {},
                          2},
        TraderCommandCase{"Cmd42All", u"<PKT><GBN>9000</GBN><CMD>42</CMD></PKT>", Sent(1), Sent(1),
                          2},
        TraderCommandCase{
            "Cmd43One", u"<PKT><GBN>9000</GBN><CMD>43</CMD><SEC>2</SEC></PKT>", {}, Sent(3), 2},
        TraderCommandCase{"Cmd43All", u"<PKT><GBN>9000</GBN><CMD>43</CMD></PKT>", Sent(3), Sent(3),
                          2}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy of the kernel test helper running under the trading program's name.
class TraderProcess {
public:
    explicit TraderProcess(const std::filesystem::path& program)
        : child_(program.string(), std::vector<std::string>{"sleep"}) {
        // Waits for the helper's first line, so the process is known to be running the copied
        // program before a case goes on to end it.
        EXPECT_EQ(child_.ReadLine(), "ready");
    }
    // Whether it was ended (killed) by now, waiting up to `limit` for it.
    bool Ended(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        // The result is kept because a process can be waited for successfully only once; later
        // calls answer from the stored status.
        if (!status_) status_ = child_.Wait(limit);
        // Only an end by SIGKILL counts. A helper that exited by itself gives false here.
        return status_ && WIFSIGNALED(*status_) && WTERMSIG(*status_) == SIGKILL;
    }
    // Ended runs first because it fills `status_`. A process that exited by itself is not "ended",
    // but its status is then set, so it does not count as running either.
    bool Runs() { return !Ended(std::chrono::milliseconds(20)) && !status_; }

private:
    ChildProcess child_;
    std::optional<int> status_;
};

class EndTradersTest : public DispatcherTest {
protected:
    std::unique_ptr<TraderProcess> StartTrader() {
        // The same name Start writes as EXEFILE, so the controller recognises these processes. A
        // second call reuses the copy already in the folder.
        const std::filesystem::path copy = temp() / TraderExeFile();
        if (!std::filesystem::exists(copy)) {
            testing_files::PlaceProgram(lumeno::win32::testing::KernelHelperPath(), copy);
        }
        return std::make_unique<TraderProcess>(copy);
    }
};

TEST_F(EndTradersTest, Cmd43WithForceEndsTheProgramsOnePerThreeSeconds) {
    auto a = StartTrader();
    auto b = StartTrader();
    Dispatch(Command(43));
    // Well past the 3000 ms tick, so a timer started without FORCE would have ended one by now.
    desktop.AdvanceBy(5000);
    EXPECT_TRUE(a->Runs() && b->Runs()) << "only with FORCE";
    Dispatch(Command(43, u"<FORCE>1</FORCE>"));
    // Together with the 1 ms step below this fixes the first end at 3000 ms exactly and not at
    // once.
    desktop.AdvanceBy(2999);
    EXPECT_TRUE(a->Runs() && b->Runs());
    desktop.AdvanceBy(1);
    // The ended one may take a moment to be gone (a sanitizer build's process is large).
    const bool aEnded = a->Ended(std::chrono::seconds(2));
    const bool bEnded = b->Ended(std::chrono::seconds(2));
    // Which of the two goes first is not fixed, so the case only requires that exactly one has
    // ended. The waits are in real time; the virtual clock stands still and cannot bring the next
    // tick.
    EXPECT_NE(aEnded, bEnded) << "one per tick";
    desktop.AdvanceBy(3000);
    EXPECT_TRUE(a->Ended() && b->Ended());
    desktop.AdvanceBy(3000);  // this tick finds none and stops the timer
    auto late = StartTrader();
    // Two more periods pass without harm to the new process, so the timer really has stopped and
    // is not merely idle.
    desktop.AdvanceBy(6000);
    EXPECT_TRUE(late->Runs());
}

TEST_F(EndTradersTest, Cmd46ForgetsTheAccountsAndEndsThePrograms) {
    Dispatch(u"<PKT><GBN>1</GBN><SEQ5V>1</SEQ5V><NTHS>1</NTHS></PKT>");
    auto a = StartTrader();
    Dispatch(Command(46));
    // The list is emptied within the call itself, while the programs are ended later by the timer.
    EXPECT_TRUE(frame->Traders().empty());
    desktop.AdvanceBy(999);
    EXPECT_TRUE(a->Runs());
    // The first tick comes at 999 + 1 = 1000 ms here, against 3000 ms after CMD 43.
    desktop.AdvanceBy(1);
    EXPECT_TRUE(a->Ended());
}

TEST_F(DispatcherTest, Cmd45HandsThePacketToEveryTradingProgramPage) {
    CMyBrowserFrame* pages[] = {Window(5, u"Q5V 1"), Window(5, u"Q5V 2")};
    CMyBrowserFrame* room = Window(2, u"방");
    // The quotation marks and the line break would end the script's string early if they were
    // passed on unchanged, so the expected script uses the packet's escaped text.
    const std::u16string packet = Command(45, u"<DATA>\"주문\"\n</DATA>");
    Dispatch(packet);
    const std::u16string script = u"JSQ5VRecv(\"" + PacketText(packet).GetScriptText() + u"\")";
    // Each page of kind 5 gets exactly one script, and at once: no time is advanced between the
    // packet and this check.
    for (CMyBrowserFrame* page : pages) EXPECT_EQ(Scripts(page, u"JSQ5VRecv"), Texts{script});
    EXPECT_TRUE(Scripts(room, u"JSQ5VRecv").empty());
}

TEST_F(DispatcherTest, Cmd51LoadsTheMainChatWindowsAddressOrReloadsIt) {
    Dispatch(Command(51, u"<URL>http://chat.example/room</URL>"));
    const auto browser = BrowserOf(main);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->Navigations().back().url, u"http://chat.example/room");

    main->ShowWindow(SW_MINIMIZE);
    // Without URL the page already shown is loaded again, and the minimized window is restored as
    // part of the same command.
    Dispatch(Command(51));
    EXPECT_EQ(browser->Navigations().back().kind, ScriptedBrowser::NavigationKind::Reload);
    EXPECT_FALSE(main->IsIconic());
    main->ShowWindow(SW_HIDE);
    Dispatch(Command(51, u"<URL>tt?x=1</URL>"));
    EXPECT_TRUE(main->IsWindowVisible());
    EXPECT_EQ(browser->Navigations().back().url, u"http://127.0.0.1/tt?x=1");

    // `main` must not be used after this point, so the last check counts live windows.
    DestroyWindow(main->GetSafeHwnd());
    Dispatch(Command(51, u"<URL>http://chat.example/room</URL>"));
    EXPECT_EQ(LiveChatWindows(), 1u) << "made when there is none";
}

}  // namespace
