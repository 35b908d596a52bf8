// The trading-program check: which accounts it reports and how, which one it takes over
// (the request to a running instance, the start through the shell), the delay it asks
// for, and, through the controller, its reports reaching the main chat page and timer
// 50006 keeping the checks going. Instance windows are windows of this process; real
// q5v.exe processes meet the program in test_controller_program.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "app/PointerLoan.h"
#include "controller/TradingProgramLink.h"
#include "win32/Windows.h"

namespace {

namespace fs = std::filesystem;
using lumeno::controller::testing::ControllerFixture;
using lumeno::controller::testing::TraderWindow;
using Texts = std::vector<std::u16string>;

std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string Status(int broker, int number, const std::string& state) {
    return Text("<PKT><GBN>902</GBN><SEC>" + std::to_string(broker) + "</SEC><NTH>" +
                std::to_string(number) + "</NTH><Q5V>" + state + "</Q5V></PKT>");
}

// What the trading program of an account is doing when the check looks.
enum class Instance {
    kAbsent,             // not running
    kKnown,              // running, its window known to the controller
    kGone,               // its known window no longer exists
    kRunsUnknown,        // running (mutex held, window there), its window not yet known
    kRunsWithoutWindow,  // mutex held, no window to be found
};

struct Account {
    int broker;
    int number;
    Instance instance;
};

struct CheckCase {
    const char* name;
    std::vector<Account> accounts;
    int selected;
    bool installed;  // whether the trading program's executable is there
    Texts reports;
    std::vector<std::string> started;  // "<broker> <number>" of each start
    std::vector<int> asked;            // broker codes of the requests to running instances
    UINT next;
    std::string mtx = "Q5VFORLUMENO";
};

const HWND kController = reinterpret_cast<HWND>(0x1a2b3c);
constexpr int kMember = 77;

class TradingProgramCheckTest : public ControllerFixture,
                                public ::testing::WithParamInterface<CheckCase> {
protected:
    fs::path ProgramFolder() const { return temp() / "program"; }
    // Whether some handle of this process or another holds the named mutex.
    static bool MutexExists(const std::u16string& name) {
        HANDLE probe = CreateMutexW(nullptr, FALSE, name.c_str());
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        if (probe != nullptr) CloseHandle(probe);
        return existed;
    }
    static std::u16string Decimal(int n) { return Text(std::to_string(n)); }
};

TEST_P(TradingProgramCheckTest, ReportsTakesOverOneAccountAndAsksForTheNextCheck) {
    const CheckCase& c = GetParam();
    fs::create_directories(ProgramFolder() / "q5v");
    WriteBytes(ProgramFolder() / "zintra.ini",
               "[ZINTRA]\nEXEDIR=q5v\nEXEFILE=trader.exe\nMTX=" + c.mtx + "\n");
    // A file, not a program: the start is asked for, and fails unseen.
    if (c.installed) WriteBytes(ProgramFolder() / "q5v" / "trader.exe", "not a program\n");

    std::vector<_SECHANDLE> traders;
    std::vector<std::unique_ptr<TraderWindow>> windows;
    std::vector<HANDLE> held;
    for (const Account& a : c.accounts) {
        const std::u16string title =
            u"Q5V TRADER(" + Decimal(a.broker) + u"." + Decimal(a.number) + u")";
        const std::u16string mutex =
            Text(c.mtx) + u"-" + Decimal(a.broker) + u"-" + Decimal(a.number);
        _SECHANDLE entry{a.broker, a.number, nullptr};
        if (a.instance == Instance::kRunsUnknown || a.instance == Instance::kRunsWithoutWindow) {
            held.push_back(CreateMutexW(nullptr, TRUE, mutex.c_str()));
        }
        if (a.instance != Instance::kAbsent && a.instance != Instance::kRunsWithoutWindow) {
            windows.push_back(std::make_unique<TraderWindow>(title.c_str()));
            if (a.instance != Instance::kRunsUnknown) entry.hWnd = windows.back()->hwnd();
            if (a.instance == Instance::kGone) DestroyWindow(entry.hWnd);
        }
        traders.push_back(entry);
    }

    const TradingProgramLink link(ZintraConfig(WinPath(ProgramFolder() / "zintra.ini")),
                                  WinPath(ProgramFolder()));
    Texts reports;
    const UINT next = link.Check(
        traders, c.selected, kController, kMember,
        [&](std::unique_ptr<PacketText> status) { reports.push_back(status->GetText()); });
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(reports, c.reports);

    std::vector<std::string> started;
    for (const auto& call : desktop.ShellExecutes()) {
        EXPECT_EQ(call.verb, u"open");
        EXPECT_EQ(call.file, u"trader.exe");
        EXPECT_EQ(call.directory, WinPath(ProgramFolder()) + u"\\q5v");
        EXPECT_EQ(call.show, SW_SHOWNORMAL);
        const std::u16string prefix = u"1a2b3c 77 ";
        ASSERT_EQ(call.parameters.rfind(prefix, 0), 0u) << "controller and member first";
        const std::u16string rest = call.parameters.substr(prefix.size());
        started.emplace_back(rest.begin(), rest.end());
    }
    EXPECT_EQ(started, c.started);

    std::vector<int> asked;
    for (const auto& window : windows) {
        for (const TraderWindow::Command& request : window->Requests()) {
            EXPECT_EQ(request.sender, reinterpret_cast<LPARAM>(kController));
            asked.push_back(static_cast<int>(request.command));
        }
    }
    EXPECT_EQ(asked, c.asked);

    // The check lets go of every mutex it made; those of running instances stay.
    for (HANDLE h : held) CloseHandle(h);
    for (const Account& a : c.accounts) {
        EXPECT_FALSE(MutexExists(Text(c.mtx) + u"-" + Decimal(a.broker) + u"-" + Decimal(a.number)))
            << a.broker << "." << a.number;
    }
    if (c.accounts.empty()) {
        EXPECT_FALSE(fs::exists(session() / "mutexes") && !fs::is_empty(session() / "mutexes"))
            << "no mutex is even looked at";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TradingProgramCheckTest,
    ::testing::Values(
        CheckCase{"NoAccounts", {}, 0, true, {}, {}, {}, 60000},
        CheckCase{"TheFirstRunsTheSecondIsStarted",
                  {{1, 1, Instance::kKnown}, {5, 2, Instance::kAbsent}},
                  0,
                  true,
                  {Status(1, 1, "YES"), Status(5, 2, "YES")},
                  {"5 2"},
                  {},
                  30000},
        CheckCase{"AllRunning",
                  {{1, 1, Instance::kKnown}, {5, 2, Instance::kKnown}},
                  0,
                  true,
                  {Status(1, 1, "YES"), Status(5, 2, "YES")},
                  {},
                  {},
                  60000},
        CheckCase{"TheProgramIsMissing",
                  {{1, 1, Instance::kAbsent}, {5, 2, Instance::kAbsent}},
                  0,
                  false,
                  {Status(1, 1, "NO")},
                  {},
                  {},
                  600000},
        // From the selected second of three: second, third, first.
        CheckCase{"FromTheSelectedIndex",
                  {{1, 0, Instance::kKnown}, {2, 0, Instance::kKnown}, {3, 0, Instance::kKnown}},
                  1,
                  true,
                  {Status(2, 0, "YES"), Status(3, 0, "YES"), Status(1, 0, "YES")},
                  {},
                  {},
                  60000},
        CheckCase{"WrappingToTheFirst",
                  {{1, 0, Instance::kAbsent}, {2, 0, Instance::kKnown}, {3, 0, Instance::kKnown}},
                  1,
                  true,
                  {Status(2, 0, "YES"), Status(3, 0, "YES"), Status(1, 0, "YES")},
                  {"1 0"},
                  {},
                  30000},
        CheckCase{"OnlyOneIsTakenOverPerCheck",
                  {{1, 0, Instance::kAbsent}, {2, 0, Instance::kAbsent}},
                  0,
                  true,
                  {Status(1, 0, "YES")},
                  {"1 0"},
                  {},
                  30000},
        // A selected index left over from a longer list counts modulo the size.
        CheckCase{"ASelectedIndexBeyondTheList",
                  {{1, 0, Instance::kKnown}, {2, 0, Instance::kKnown}},
                  5,
                  true,
                  {Status(2, 0, "YES"), Status(1, 0, "YES")},
                  {},
                  {},
                  60000},
        CheckCase{"AGoneWindowIsStartedAgain",
                  {{4, 1, Instance::kGone}},
                  0,
                  true,
                  {Status(4, 1, "YES")},
                  {"4 1"},
                  {},
                  30000},
        CheckCase{"RunningButNotKnownIsAskedAndStartedOnceMore",
                  {{1, 1, Instance::kKnown}, {5, 2, Instance::kRunsUnknown}},
                  0,
                  true,
                  {Status(1, 1, "YES"), Status(5, 2, "ING"), Status(5, 2, "YES")},
                  {"5 2"},
                  {5},
                  30000},
        CheckCase{"RunningWithoutAWindowToAsk",
                  {{5, 2, Instance::kRunsWithoutWindow}},
                  0,
                  true,
                  {Status(5, 2, "ING"), Status(5, 2, "YES")},
                  {"5 2"},
                  {},
                  30000},
        CheckCase{"RunningButTheProgramIsGone",
                  {{5, 2, Instance::kRunsUnknown}},
                  0,
                  false,
                  {Status(5, 2, "ING"), Status(5, 2, "NO")},
                  {},
                  {5},
                  600000},
        // A name the desktop cannot make a mutex of: nothing reported, tried again soon.
        CheckCase{"NoMutexCanBeMade",
                  {{1, 1, Instance::kKnown}, {5, 2, Instance::kAbsent}},
                  0,
                  true,
                  {Status(1, 1, "YES")},
                  {},
                  {},
                  30000,
                  std::string(300, 'M')}),
    [](const auto& info) { return std::string(info.param.name); });

// Through the controller: member data starts the checks, each check's reports reach the
// main chat page, and timer 50006 comes back after the delay the last check asked for.
class TradingProgramTimerTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        Start();  // the trading program under a name of the case's own, not installed
        main = MainChatWindow();
        ASSERT_NE(main, nullptr);
    }
    // The status records the main chat page got so far.
    Texts StatusesDelivered() const {
        Texts statuses;
        for (const std::u16string& script : Delivered(main)) {
            if (script.find(u"<GBN>902</GBN>") != std::u16string::npos) statuses.push_back(script);
        }
        return statuses;
    }
    static Texts Deliveries(const Texts& records) {
        Texts scripts;
        for (const std::u16string& r : records) scripts.push_back(DeliveryOf(r));
        return scripts;
    }
    CMyBrowserFrame* main = nullptr;
};

TEST_F(TradingProgramTimerTest, AMissingProgramIsReportedAtEveryCheckEveryTenMinutes) {
    PacketText member(
        u"<PKT><GBN>1</GBN><MBRNO>77</MBRNO><SEQ5V>5,3</SEQ5V><NTHS>2,1</NTHS></PKT>");
    const PointerLoan memberLoan(&member);
    SendMessageW(controller, UWM_PACKET, reinterpret_cast<WPARAM>(&member), 0);
    desktop.AdvanceBy(200);
    const Texts once = Deliveries({Status(5, 2, "NO")});
    EXPECT_EQ(StatusesDelivered(), once);
    EXPECT_TRUE(desktop.ShellExecutes().empty());

    // Member data's own minute, then ten minutes between checks.
    desktop.AdvanceBy(60000 - 200 - 500 - 1);  // its 500 ms pause came after the timer was set
    EXPECT_EQ(StatusesDelivered(), once);
    desktop.AdvanceBy(200);
    Texts twice = once;
    twice.push_back(once[0]);
    EXPECT_EQ(StatusesDelivered(), twice);
    desktop.AdvanceBy(600000 - 300);
    EXPECT_EQ(StatusesDelivered(), twice);
    desktop.AdvanceBy(400);
    EXPECT_EQ(StatusesDelivered().size(), 3u);

    // Without accounts the checks go on once a minute and neither report nor start.
    PacketText clear(u"<PKT><GBN>9000</GBN><CMD>46</CMD></PKT>");
    const PointerLoan clearLoan(&clear);
    SendMessageW(controller, UWM_PACKET, reinterpret_cast<WPARAM>(&clear), 0);
    desktop.AdvanceBy(30 * 60000);
    EXPECT_EQ(StatusesDelivered().size(), 3u);
    EXPECT_TRUE(desktop.ShellExecutes().empty());
}

TEST_F(TradingProgramTimerTest, PageCommand41AndTheTraysEntriesCheckAtOnce) {
    PacketText member(u"<PKT><GBN>1</GBN><SEQ5V>5,3</SEQ5V><NTHS>2,1</NTHS></PKT>");
    const PointerLoan memberLoan(&member);
    SendMessageW(controller, UWM_PACKET, reinterpret_cast<WPARAM>(&member), 0);
    desktop.AdvanceBy(200);
    ASSERT_EQ(StatusesDelivered().size(), 1u);

    // The second account chosen in the tray: the check starts there.
    SendMessageW(controller, WM_COMMAND, 1031, 0);
    desktop.AdvanceBy(200);
    EXPECT_EQ(StatusesDelivered(), Deliveries({Status(5, 2, "NO"), Status(3, 1, "NO")}));
    PacketText select(u"<PKT><GBN>9000</GBN><CMD>41</CMD><SEC>5</SEC><NTH>2</NTH></PKT>");
    const PointerLoan selectLoan(&select);
    SendMessageW(controller, UWM_PACKET, reinterpret_cast<WPARAM>(&select), 0);
    desktop.AdvanceBy(200);
    // The instance it names has no window: nothing is sent, the selection stays.
    EXPECT_EQ(StatusesDelivered(),
              Deliveries({Status(5, 2, "NO"), Status(3, 1, "NO"), Status(3, 1, "NO")}));
}

}  // namespace
