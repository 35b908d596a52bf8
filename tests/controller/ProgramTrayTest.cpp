// The program as a user meets it, on Chromium: started from an installation folder of the
// test's own with a page the test serves on loopback, it shows its tray icon and one second
// later its main chat window on that page; the tray's menu, chosen with the desktop control
// tool, hides and refreshes the window; the exit asks first and ends the program on Yes.
// A second start shows the hidden main chat window and hands its packet to the page.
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
#include "win32/Windows.h"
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
    std::vector<std::string> Lines(const std::vector<std::string>& parts) {
        std::vector<std::string> found;
        for (const std::string& line : RunTool({"list"}).lines) {
            bool all = line.find("class=\"LumenoNetClass\"") == std::string::npos;
            for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
            if (all) found.push_back(line);
        }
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

TEST_F(ProgramTrayTest, APageSwitchesAutoStartOnAndGetsItsAlarmSettingsBackAfterMemberData) {
    // Once loaded, the page saves its settings with auto-start on, then sends member data.
    MainPageServer page(
        "if (!sessionStorage.done) { sessionStorage.done = 1;"
        " Vamoro.jsPacket('<PKT><GBN>9000</GBN><CMD>30</CMD><ALARM>OFF</ALARM>"
        "<STARTUP>1</STARTUP></PKT>');"
        " Vamoro.jsPacket('<PKT><GBN>1</GBN><MBRNO>7</MBRNO></PKT>'); }");
    const fs::path program =
        Install("install", std::string("[ZINTRA]\nTIT=") + kTitle + "\nURL=" + page.Url() + "\n");
    auto lumeno = Start(program);
    // Two seconds after member data the page gets the settings, STARTUP read back from the
    // machine's Run key.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return page.HasReceived(
                "<PKT><ALARM>OFF</ALARM><GBN>9000</GBN><CMD>30</CMD><STARTUP>1</STARTUP></PKT>");
        },
        30s));
    // The Run value names the installed program; the desktop starts it at login.
    HKEY run = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_READ, &run),
        ERROR_SUCCESS);
    WCHAR value[1024] = {};
    DWORD size = sizeof value;
    EXPECT_EQ(
        RegQueryValueExW(run, u"LUMENO", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
        ERROR_SUCCESS);
    RegCloseKey(run);
    EXPECT_EQ(std::u16string(value),
              u"\"" + lumeno::win32::WindowsPathFromLinux(program.string()) + u"\"");
    EXPECT_TRUE(fs::exists(HomeFolder() / ".config/autostart/LUMENO.desktop"));

    ASSERT_TRUE(PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s));
}

TEST_F(ProgramTrayTest, TradingProgramInstancesGetThePagesAndTheTraysCommands) {
    // A page that sends whatever the test queues for it.
    MainPageServer page(
        "setInterval(function() { fetch('/next').then(function(r) { return r.text(); })"
        ".then(function(t) { if (t) Vamoro.jsPacket(t); }); }, 100);");
    // The trading program under a name no other process has, since ending trading
    // programs goes by that name.
    const std::string exeFile =
        "q5v-" + std::to_string(getpid()) + "-" + temp().filename().string() + ".exe";
    const fs::path program =
        Install("install", std::string("[ZINTRA]\nTIT=") + kTitle + "\nURL=" + page.Url() +
                               "\nEXEDIR=q5v\nEXEFILE=" + exeFile + "\n");
    fs::create_directories(program.parent_path() / "q5v");
    fs::copy_file(LUMENO_TRADER, program.parent_path() / "q5v" / exeFile);
    auto lumeno = Start(program);
    ASSERT_TRUE(Shown(MainWindow("1")));

    // Member data: one account, broker code 5, number 2; the tray lists it.
    page.Send("<PKT><GBN>1</GBN><MBRNO>7</MBRNO><SEQ5V>5</SEQ5V><NTHS>2</NTHS></PKT>");
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (!Tool({"tray-click", "right"})) return false;
            const bool listed = Shown({"menu pid=", "1052:\"바른증권 (2)\""}, 2s);
            Tool({"menu-choose", "32781"});  // closes the menu
            return listed;
        },
        30s));

    // The account's instance reports its window to the controller.
    const HWND controller = FindWindowW(u"LumenoNetClass", nullptr);
    auto trader = Start(program.parent_path() / "q5v" / exeFile, {Hex(controller), "7", "5", "2"});
    ASSERT_TRUE(Shown({"text=\"Q5V TRADER(5.2)\""}));
    const auto log = [&](const std::string& commands) {
        return Shown({"class=\"Q5VCommandLog\"", "text=\"" + commands + "\""});
    };
    page.Send("<PKT><GBN>9000</GBN><CMD>42</CMD><SEC>5</SEC><NTH>2</NTH></PKT>");
    EXPECT_TRUE(log("1"));
    ASSERT_TRUE(Tool({"tray-click", "right"}));
    ASSERT_TRUE(Shown({"menu pid=", "1052:"}));
    ASSERT_TRUE(Tool({"menu-choose", "1052"}));
    EXPECT_TRUE(log("1 2"));
    page.Send("<PKT><GBN>9000</GBN><CMD>43</CMD></PKT>");
    EXPECT_TRUE(log("1 2 3"));

    // Clearing the accounts ends the trading programs, one per second.
    page.Send("<PKT><GBN>9000</GBN><CMD>46</CMD></PKT>");
    std::optional<int> status;
    EXPECT_TRUE(PumpUntil([&] { return (status = trader->Wait(0ms)).has_value(); }, 30s));
    EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);

    ASSERT_TRUE(PostMessageW(controller, WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s));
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
