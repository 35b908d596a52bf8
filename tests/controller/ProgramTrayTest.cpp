// The program as a user meets it, on Chromium: started from an installation folder of the
// test's own with a page the test serves on loopback, it shows its tray icon and one second
// later its main chat window on that page; the tray's menu, chosen with the desktop control
// tool, hides and refreshes the window; the exit asks first and ends the program on Yes.
// A second start shows the hidden main chat window and hands its packet to the page.
// Pages switch auto-start on and off, run programs and the updater (real processes that
// report their arguments), and bring member data whose accounts get real q5v.exe
// instances, which the tray lists and the page's commands reach.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "MainPageServer.h"
#include "app/ProgramFixture.h"
#include "platform/win32/kernel32/StartedPrograms.h"
#include "support/ProcFiles.h"
#include "support/ProgramFiles.h"
#include "win32/Windows.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/kernel32/WinPath.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using lumeno::win32::testing::ChildProcess;

class ProgramTrayTest : public lumeno::app::testing::ProgramFixture {
protected:
    static constexpr const char* kTitle = "루메노 시험";

    void SetUp() override {
        ProgramFixture::SetUp();
        if (!UseChromium()) GTEST_SKIP() << "chromium is not installed";
    }

    // The control tool's lines that hold every one of `parts` and are not the controller's.
    // Listed lines that contain every one of `parts`, the controller's own window aside.
    std::vector<std::string> Lines(const std::vector<std::string>& parts) {
        std::vector<std::string> found = ListedLines(parts);
        std::erase_if(found, [](const std::string& line) {
            return line.find("class=\"LumenoNetClass\"") != std::string::npos;
        });
        return found;
    }
    bool Shown(const std::vector<std::string>& parts, std::chrono::milliseconds limit = 30s) {
        return PumpUntil([&] { return !Lines(parts).empty(); }, limit);
    }
    bool Gone(const std::vector<std::string>& parts, std::chrono::milliseconds limit = 10s) {
        return PumpUntil([&] { return Lines(parts).empty(); }, limit);
    }
    // The main chat window's line: the window, other than the controller, whose text is
    // the title.
    std::vector<std::string> MainWindow(const char* visible) {
        return {std::string("text=\"") + kTitle + "\"", std::string(" visible=") + visible};
    }
    bool Tool(const std::vector<std::string>& arguments) { return RunTool(arguments).status == 0; }

    // A page that sends whatever the test queues for it.
    static constexpr const char* kRelay =
        "setInterval(function() { fetch('/next').then(function(r) { return r.text(); })"
        ".then(function(t) { if (t) Vamoro.jsPacket(t); }); }, 100);";

    // The auto-start value "LUMENO" of the machine-wide Run key, if any.
    static std::optional<std::u16string> RunValue() {
        HKEY run = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                          0, KEY_READ, &run) != ERROR_SUCCESS)
            return std::nullopt;
        WCHAR value[1024] = {};
        DWORD size = sizeof value;
        const LSTATUS read = RegQueryValueExW(run, u"LUMENO", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(run);
        if (read != ERROR_SUCCESS) return std::nullopt;
        return std::u16string(value);
    }

    // The trading program under a name no other process has, since ending trading
    // programs goes by that name.
    std::string TraderExeFile() const {
        return "q5v-" + std::to_string(getpid()) + "-" + temp().filename().string() + ".exe";
    }
    // The program with the trading program in its "q5v" folder, on `page`.
    fs::path InstallWithTrader(const MainPageServer& page, const std::string& ini = "") {
        const fs::path program =
            Install("install", std::string("[ZINTRA]\nTIT=") + kTitle + "\nURL=" + page.Url() +
                                   "\nEXEDIR=q5v\nEXEFILE=" + TraderExeFile() + "\n" + ini);
        testing_files::PlaceProgram(LUMENO_TRADER, program.parent_path() / "q5v" / TraderExeFile());
        return program;
    }
    // The trading programs running now, each as its arguments and its working folder's
    // name ("1010010 77 5 2 in q5v"), sorted.
    std::vector<std::string> TraderStarts() const {
        std::vector<std::string> starts;
        for (pid_t pid : procfs::ListProcesses()) {
            const std::vector<std::string> args = procfs::ProcessStrings(pid, "cmdline");
            const std::string name = "/q5v/" + TraderExeFile();
            if (args.size() != 5 || args[0].size() < name.size() ||
                args[0].compare(args[0].size() - name.size(), name.size(), name) != 0)
                continue;
            std::error_code error;
            const fs::path folder =
                fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error);
            starts.push_back(args[1] + " " + args[2] + " " + args[3] + " " + args[4] + " in " +
                             folder.filename().string());
        }
        std::sort(starts.begin(), starts.end());
        return starts;
    }
    // Whether the trading program's window of `account` ("5.2") shows `commands` in its
    // command log.
    bool Logged(const std::string& account, const std::string& commands,
                std::chrono::milliseconds limit = 30s) {
        return PumpUntil(
            [&] {
                const auto windows = Lines({"text=\"Q5V TRADER(" + account + ")\""});
                if (windows.empty()) return false;
                const std::string handle = windows[0].substr(0, windows[0].find(' '));
                return !Lines({"class=\"Q5VCommandLog\"", "parent=" + handle + " ",
                               "text=\"" + commands + "\""})
                            .empty();
            },
            limit);
    }
    // The status record of an account as the page gets it.
    static std::string Status(int broker, int number, const std::string& state) {
        return "<PKT><GBN>902</GBN><SEC>" + std::to_string(broker) + "</SEC><NTH>" +
               std::to_string(number) + "</NTH><Q5V>" + state + "</Q5V></PKT>";
    }
    bool Reached(const MainPageServer& page, const std::string& record) {
        return PumpUntil([&] { return page.HasReceived(record); }, 30s);
    }
    // Whether the chat service says a line starting with `prefix`.
    bool Heard(ChildProcess& service, const std::string& prefix) {
        return PumpUntil(
            [&] {
                while (const std::optional<std::string> line = service.ReadLine(0ms)) {
                    if (line->rfind(prefix, 0) == 0) return true;
                }
                return false;
            },
            30s);
    }
};

TEST_F(ProgramTrayTest, ShowsItsTrayIconThenItsMainChatWindowAndEndsThroughTheTrayMenu) {
    MainPageServer page;
    const fs::path program =
        Install("install", std::string("[ZINTRA]\nTIT=") + kTitle + "\nURL=" + page.Url() + "\n");
    const auto started = Clock::now();
    auto lumeno = Start(program);

    ASSERT_TRUE(Shown({"tray pid=" + std::to_string(lumeno->pid()), kTitle})) << "the tray icon";
    ASSERT_TRUE(Shown(MainWindow("1")));
    // The window comes a second after the controller, which is made after the start: the
    // bound that holds however late this side looks.
    EXPECT_GE(Clock::now() - started, 1s);
    EXPECT_TRUE(PumpUntil([&] { return page.Requests() > 0; }, 30s)) << "on the configured page";

    // The tray menu: hide, then a click on the icon brings the window back.
    ASSERT_TRUE(Tool({"tray-click", "right"}));
    ASSERT_TRUE(Shown({"menu pid=", "32776:\"숨기기\"", "32781:\"새로고침\"", "32773:\"종료\""}));
    ASSERT_TRUE(Tool({"menu-choose", "숨기기"}));
    EXPECT_TRUE(Shown(MainWindow("0")));
    ASSERT_TRUE(Tool({"tray-click", "left"}));
    EXPECT_TRUE(Shown(MainWindow("1")));

    // Refreshing reloads the page.
    const int requests = page.Requests();
    ASSERT_TRUE(Tool({"tray-click", "right"}));
    ASSERT_TRUE(Shown({"menu pid=", "32781:"}));
    ASSERT_TRUE(Tool({"menu-choose", "32781"}));
    EXPECT_TRUE(PumpUntil([&] { return page.Requests() > requests; }, 30s));

    // Exit asks first: No keeps the program, Yes ends it.
    const std::string question = std::string("text=\"") + kTitle + " 을 종료하시겠습니까?\"";
    for (const char* answer : {"IDNO", "IDYES"}) {
        ASSERT_TRUE(Tool({"tray-click", "right"}));
        ASSERT_TRUE(Shown({"menu pid=", "32773:"}));
        ASSERT_TRUE(Tool({"menu-choose", "종료"}));
        ASSERT_TRUE(Shown({"msgbox pid=", question}));
        ASSERT_TRUE(Tool({"msgbox-answer", answer}));
        if (std::string(answer) == "IDNO") {
            EXPECT_TRUE(Gone({"msgbox pid="}));
            EXPECT_TRUE(StillRuns(*lumeno));
        }
    }
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(Lines({"tray pid="}).empty());
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s))
        << "nothing of the program is left: " << ProcessesOfThisTest();
    EXPECT_EQ(LeftOutside(), "");
}

TEST_F(ProgramTrayTest, ASecondStartShowsTheMainChatWindowAndHandsItsPacketToThePage) {
    MainPageServer page;
    const fs::path program =
        Install("install", std::string("[ZINTRA]\nTIT=") + kTitle + "\nURL=" + page.Url() + "\n");
    auto lumeno = Start(program);
    ASSERT_TRUE(Shown(MainWindow("1")));
    ASSERT_TRUE(PumpUntil([&] { return page.Requests() > 0; }, 30s));
    ASSERT_TRUE(Tool({"tray-click", "right"}));
    ASSERT_TRUE(Shown({"menu pid=", "32776:"}));
    ASSERT_TRUE(Tool({"menu-choose", "32776"}));
    ASSERT_TRUE(Shown(MainWindow("0")));

    auto second = Start(program, {"chat?seq=7"});
    EXPECT_TRUE(PumpUntil([&] { return second->Wait(0ms).has_value(); }, 30s));
    EXPECT_TRUE(Shown(MainWindow("1"))) << "the show request";
    const std::string packet = "<PKT><GBN>9000</GBN><CMD>51</CMD><URI>chat?seq=7</URI></PKT>";
    EXPECT_TRUE(PumpUntil([&] { return page.HasReceived(packet); }, 30s))
        << "the command packet reaches the page through JSRecv";

    ASSERT_TRUE(PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s));
}

TEST_F(ProgramTrayTest, APageSwitchesAutoStartOnAndOffAndGetsTheStateBackAfterMemberData) {
    MainPageServer page(kRelay);
    const fs::path program =
        Install("install", std::string("[ZINTRA]\nTIT=") + kTitle + "\nURL=" + page.Url() + "\n");
    auto lumeno = Start(program);
    ASSERT_TRUE(Shown(MainWindow("1")));
    const fs::path entry = HomeFolder() / ".config/autostart/LUMENO.desktop";

    // On: the Run value names the installed program, quoted, and the user's session gets
    // an autostart entry that starts it at the next login.
    page.Send("<PKT><GBN>9000</GBN><CMD>30</CMD><ALARM>OFF</ALARM><STARTUP>1</STARTUP></PKT>");
    page.Send("<PKT><GBN>1</GBN><MBRNO>7</MBRNO></PKT>");
    // Two seconds after member data the page gets the settings, STARTUP read back from the
    // machine's Run key.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return page.HasReceived(
                "<PKT><ALARM>OFF</ALARM><GBN>9000</GBN><CMD>30</CMD><STARTUP>1</STARTUP></PKT>");
        },
        30s));
    EXPECT_EQ(RunValue(), u"\"" + lumeno::win32::WindowsPathFromLinux(program.string()) + u"\"");
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_NE(ReadBytes(entry).find(" " + program.string() + "\n"), std::string::npos)
        << ReadBytes(entry);

    // Off: the value and the entry are gone, and the page hears so.
    page.Send("<PKT><GBN>9000</GBN><CMD>30</CMD><ALARM>ON</ALARM><STARTUP>0</STARTUP></PKT>");
    page.Send("<PKT><GBN>1</GBN><MBRNO>7</MBRNO></PKT>");
    EXPECT_TRUE(PumpUntil(
        [&] {
            return page.HasReceived(
                "<PKT><ALARM>ON</ALARM><GBN>9000</GBN><CMD>30</CMD><STARTUP>0</STARTUP></PKT>");
        },
        30s));
    EXPECT_EQ(RunValue(), std::nullopt);
    EXPECT_FALSE(fs::exists(entry));

    ASSERT_TRUE(PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s));
}

TEST_F(ProgramTrayTest, APageRunsAProgramOrTheUpdaterWithItsParametersAsText) {
    // Started programs are detached; this process reaps them and sees that none is left.
    lumeno::win32::testing::StartedPrograms started;
    MainPageServer page(kRelay);
    const fs::path program =
        Install("install", std::string("[ZINTRA]\nTIT=") + kTitle + "\nURL=" + page.Url() + "\n");
    testing_files::PlaceProgram(LUMENO_UPDATER, program.parent_path() / "ZUX.exe");
    const fs::path tools = temp() / "tools folder";
    lumeno::win32::testing::StartedPrograms::InstallProbe(tools / "probe.exe");
    auto lumeno = Start(program);
    started.Exclude(lumeno->pid());
    ASSERT_TRUE(Shown(MainWindow("1")));

    // Blanks, quotes and a shell's metacharacters reach the program as its arguments.
    page.Send("<PKT><GBN>9000</GBN><CMD>6</CMD><PATH>" +
              lumeno::win32::Utf8FromUtf16(lumeno::win32::WindowsPathFromLinux(tools.string())) +
              "</PATH><EXEFILE>probe.exe</EXEFILE><PARAM>\"two words\" \"say \\\"hi\\\"\" ; "
              "rm -rf ~ && $(id) `id` | tee out</PARAM></PKT>");
    const auto report =
        lumeno::win32::testing::StartedPrograms::AwaitReport(tools / "probe.exe", 30s);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->arguments,
              (std::vector<std::string>{"two words", "say \"hi\"", ";", "rm", "-rf", "~", "&&",
                                        "$(id)", "`id`", "|", "tee", "out"}));

    // A program that is not there: the updater, with its parameters.
    page.Send(
        "<PKT><GBN>9000</GBN><CMD>6</CMD><EXEFILE>missing.exe</EXEFILE>"
        "<UPDPARAM>/update \"C:\\Program Files\\Lumeno\" ; rm -rf ~ $(id) | x</UPDPARAM></PKT>");
    ASSERT_TRUE(Shown({"class=\"ZUXUpdaterWindow\"",
                       "text=\"/update C:\\\\Program Files\\\\Lumeno ; rm -rf ~ "
                       "$(id) | x\""}));
    const HWND updater = FindWindowW(u"ZUXUpdaterWindow", nullptr);
    ASSERT_NE(updater, nullptr);
    PostMessageW(updater, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Gone({"class=\"ZUXUpdaterWindow\""}));

    ASSERT_TRUE(PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(started.AwaitAllEnded());
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s));
    EXPECT_FALSE(fs::exists(tools / "out"));
    EXPECT_FALSE(fs::exists(program.parent_path() / "out"));
}

TEST_F(ProgramTrayTest, TwoAccountsGetATradingProgramEachThatTakesItsCommands) {
    ChildProcess service(LUMENO_CHAT_SERVICE, {"--session-port", "0"});
    const std::optional<std::string> listening = service.ReadLine();
    ASSERT_TRUE(listening && listening->rfind("session-port ", 0) == 0);
    MainPageServer page(kRelay);
    const fs::path program =
        InstallWithTrader(page, "SERVER=127.0.0.1\nPORT=" + listening->substr(13) + "\n");
    auto lumeno = Start(program);
    ASSERT_TRUE(Shown(MainWindow("1")));
    ASSERT_TRUE(Heard(service, "login 1 "));
    const HWND controller = FindWindowW(u"LumenoNetClass", nullptr);

    // Member data of two accounts comes from the page, and goes on to the service.
    page.Send("<PKT><GBN>1</GBN><MBRNO>77</MBRNO><SEQ5V>5,3</SEQ5V><NTHS>2,1</NTHS></PKT>");
    EXPECT_TRUE(Heard(service, "ignored 1 1"));
    // The first check starts the first account's trading program, which shows its window.
    ASSERT_TRUE(Shown({"text=\"Q5V TRADER(5.2)\""}));
    EXPECT_TRUE(Reached(page, Status(5, 2, "YES")));

    // The tray lists both accounts. Choosing the first sends its instance command 2 (once
    // its window is known) and checks from there on, which starts the second.
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (!Tool({"tray-click", "right"})) return false;
            if (!Shown({"menu pid=", "1052:\"바른증권 (2)\"", "1031:\"라온증권 (1)\""}, 2s))
                return false;
            Tool({"menu-choose", "1052"});
            return Logged("5.2", "2", 2s);
        },
        30s));
    ASSERT_TRUE(Shown({"text=\"Q5V TRADER(3.1)\""}));
    EXPECT_TRUE(Reached(page, Status(3, 1, "YES")));
    // Each was started with "controller member broker number", in the trading program's
    // folder.
    const std::string hex = Hex(controller);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return TraderStarts() ==
                   std::vector<std::string>{hex + " 77 3 1 in q5v", hex + " 77 5 2 in q5v"};
        },
        10s))
        << ::testing::PrintToString(TraderStarts());

    // Page commands reach the instances they name, with their command numbers.
    page.Send("<PKT><GBN>9000</GBN><CMD>42</CMD><SEC>3</SEC><NTH>1</NTH></PKT>");
    EXPECT_TRUE(Logged("3.1", "1"));
    page.Send("<PKT><GBN>9000</GBN><CMD>43</CMD></PKT>");
    EXPECT_TRUE(Logged("5.2", "2 3"));
    EXPECT_TRUE(Logged("3.1", "1 3"));
    page.Send("<PKT><GBN>9000</GBN><CMD>41</CMD><SEC>3</SEC><NTH>1</NTH></PKT>");
    EXPECT_TRUE(Logged("3.1", "1 3 2"));
    EXPECT_TRUE(Logged("5.2", "2 3"));

    // Command 3 with FORCE, then every trading program is ended, one per tick.
    page.Send("<PKT><GBN>9000</GBN><CMD>43</CMD><FORCE>1</FORCE></PKT>");
    EXPECT_TRUE(Logged("5.2", "2 3 3"));
    EXPECT_TRUE(PumpUntil([&] { return Lines({"text=\"Q5V TRADER("}).size() == 1; }, 30s))
        << "one at a time, three seconds apart";
    EXPECT_TRUE(Gone({"text=\"Q5V TRADER("}, 30s));
    EXPECT_TRUE(PumpUntil([&] { return TraderStarts().empty(); }, 10s));

    // The accounts stay: the next check starts again where the selection is, and clearing
    // them ends that instance too and empties the tray's list.
    page.Send("<PKT><GBN>9000</GBN><CMD>41</CMD></PKT>");
    ASSERT_TRUE(Shown({"text=\"Q5V TRADER(3.1)\""}));
    page.Send("<PKT><GBN>9000</GBN><CMD>46</CMD></PKT>");
    EXPECT_TRUE(Gone({"text=\"Q5V TRADER("}, 30s));
    EXPECT_TRUE(PumpUntil([&] { return TraderStarts().empty(); }, 10s));
    ASSERT_TRUE(Tool({"tray-click", "right"}));
    ASSERT_TRUE(Shown({"menu pid=", "32773:"}));
    EXPECT_EQ(Lines({"menu pid=", "1052:"}), std::vector<std::string>{});
    Tool({"menu-choose", "32781"});

    ASSERT_TRUE(PostMessageW(controller, WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s))
        << ProcessesOfThisTest();
}

TEST_F(ProgramTrayTest, ARunningInstanceNotYetKnownIsAskedForItsWindow) {
    MainPageServer page(kRelay);
    const fs::path program = InstallWithTrader(page);
    auto lumeno = Start(program);
    ASSERT_TRUE(Shown(MainWindow("1")));
    const HWND controller = FindWindowW(u"LumenoNetClass", nullptr);

    // An instance already runs for the account; it reported its window before the
    // controller knew of the account, so the report was not taken.
    auto running =
        Start(program.parent_path() / "q5v" / TraderExeFile(), {Hex(controller), "77", "5", "2"});
    ASSERT_TRUE(Shown({"text=\"Q5V TRADER(5.2)\"", "pid=" + std::to_string(running->pid())}));
    page.Send("<PKT><GBN>1</GBN><MBRNO>77</MBRNO><SEQ5V>5</SEQ5V><NTHS>2</NTHS></PKT>");
    // The check asks it, reports "ING", starts the program once more and reports "YES";
    // the second start ends by itself, the first instance goes on.
    ASSERT_TRUE(Reached(page, Status(5, 2, "YES")));
    const std::vector<std::string> received = page.Received();
    const auto ing = std::find(received.begin(), received.end(), Status(5, 2, "ING"));
    const auto yes = std::find(received.begin(), received.end(), Status(5, 2, "YES"));
    EXPECT_LT(ing, yes) << "ING first";
    EXPECT_TRUE(PumpUntil([&] { return TraderStarts().size() == 1; }, 10s));
    EXPECT_EQ(Lines({"text=\"Q5V TRADER(5.2)\""}).size(), 1u);

    // Its window is known now: a page command reaches it.
    page.Send("<PKT><GBN>9000</GBN><CMD>42</CMD><SEC>5</SEC><NTH>2</NTH></PKT>");
    EXPECT_TRUE(Logged("5.2", "1"));

    // Without its controller the instance ends by itself.
    ASSERT_TRUE(PostMessageW(controller, WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(ExitedWith(*running, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s))
        << ProcessesOfThisTest();
}

TEST_F(ProgramTrayTest, AStoppedTradingProgramHoldsTheControllerUpOnlyUntilItsAnswerLimit) {
    MainPageServer page(kRelay);
    const fs::path program = InstallWithTrader(page);
    auto lumeno = Start(program);
    ASSERT_TRUE(Shown(MainWindow("1")));
    const HWND controller = FindWindowW(u"LumenoNetClass", nullptr);
    page.Send("<PKT><GBN>1</GBN><MBRNO>77</MBRNO><SEQ5V>5</SEQ5V><NTHS>2</NTHS></PKT>");
    ASSERT_TRUE(Shown({"text=\"Q5V TRADER(5.2)\""}));
    ASSERT_TRUE(Reached(page, Status(5, 2, "YES")));
    const std::string window = Lines({"text=\"Q5V TRADER(5.2)\""}).at(0);
    const std::size_t pidAt = window.find("pid=");
    ASSERT_NE(pidAt, std::string::npos) << window;
    const pid_t trader = static_cast<pid_t>(std::stol(window.substr(pidAt + 4)));
    ASSERT_TRUE(procfs::StopProcess(trader));

    // A command for the stopped instance waits for its answer, but not for good: the tray
    // menu opens while the instance is still stopped.
    page.Send("<PKT><GBN>9000</GBN><CMD>42</CMD><SEC>5</SEC><NTH>2</NTH></PKT>");
    ASSERT_TRUE(Tool({"tray-click", "right"}));
    EXPECT_TRUE(Shown({"menu pid=" + std::to_string(lumeno->pid()), "32781:"}, 30s))
        << "the controller waits for the stopped trading program";
    Tool({"menu-choose", "32781"});
    // Once it runs again the command reaches it: nothing was lost.
    ASSERT_EQ(kill(trader, SIGCONT), 0);
    EXPECT_TRUE(Logged("5.2", "1"));

    ASSERT_TRUE(PostMessageW(controller, WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s))
        << ProcessesOfThisTest();
}

TEST_F(ProgramTrayTest, TheSessionWithTheChatServiceBringsAlertsAndChatToThePage) {
    ChildProcess service(LUMENO_CHAT_SERVICE, {"--session-port", "0"});
    const std::optional<std::string> listening = service.ReadLine();
    ASSERT_TRUE(listening && listening->rfind("session-port ", 0) == 0);
    const std::string port = listening->substr(13);
    // A page that sends whatever the test queues for it.
    MainPageServer page(
        "setInterval(function() { fetch('/next').then(function(r) { return r.text(); })"
        ".then(function(t) { if (t) Vamoro.jsPacket(t); }); }, 100);");
    const fs::path program =
        Install("install", std::string("[ZINTRA]\nTIT=") + kTitle + "\nURL=" + page.Url() +
                               "\nSERVER=127.0.0.1\nPORT=" + port + "\n");
    auto lumeno = Start(program);

    // The login, a second after the start, with the machine's identity.
    std::optional<std::string> login;
    ASSERT_TRUE(PumpUntil(
        [&] {
            while (auto line = service.ReadLine(0ms)) {
                if (line->rfind("login 1 ", 0) == 0) login = *line;
            }
            return login.has_value();
        },
        30s));
    EXPECT_NE(login->find("\"PC\""), std::string::npos) << *login;

    // A chat message from the page goes to the service, which relays it to every member,
    // this program included.
    page.Send("<PKT><GBN>3000</GBN><MSG>안녕하세요</MSG></PKT>");
    EXPECT_TRUE(PumpUntil(
        [&] { return page.HasReceived("<PKT><GBN>3000</GBN><MSG>안녕하세요</MSG></PKT>"); }, 30s))
        << "the page's own chat message, back from the service";

    service.Write(
        "alert {\"KIND\": \"buy\", \"ROOMNO\": 3, \"ROOMNM\": \"급등주\", \"NMSG\": \"매수\"}\n");
    EXPECT_TRUE(PumpUntil(
        [&] {
            return page.HasReceived(
                "<PKT><GBN>2005</GBN><KIND>buy</KIND><ROOMNO>3</ROOMNO><ROOMNM>급등주</ROOMNM>"
                "<NMSG>매수</NMSG><CLOSESEC>20</CLOSESEC><SOUND>ON</SOUND></PKT>");
        },
        30s))
        << "the alert, with the alarm defaults filled in";

    ASSERT_TRUE(PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s));
}

}  // namespace
