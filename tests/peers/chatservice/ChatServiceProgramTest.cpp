// lumeno-chat-service as the tests and the demo start it: the port it prints, the alert
// request on its standard input, a schedule, and its end with its input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"

namespace lumeno::peers {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using win32::testing::ChildProcess;
using win32::testing::TcpClient;

// Runs the real service as a child process: commands go in through its standard input, report
// lines come back from its output, and a TCP client plays the member. PortOf has to read the first
// output line before anything else does. A test then logs in and waits for the login line, so that
// an alert finds a member to go to. Bad arguments must end the program with status 2.
const std::string kLogin =
    "<PKT><GBN>17</GBN><GUID>00.1A.2B.3C.4D.5E</GUID><MEDIA>PC</MEDIA></PKT>\0\0"s;

std::uint16_t PortOf(ChildProcess& service) {
    const auto line = service.ReadLine();
    // The prefix has 13 characters, so "session-port 4711" gives 4711. A missing or different line
    // gives 0, which the callers treat as failure.
    if (!line || line->rfind("session-port ", 0) != 0) return 0;
    return static_cast<std::uint16_t>(std::stoi(line->substr(13)));
}

// The first line that starts with `prefix`.
std::optional<std::string> LineStarting(ChildProcess& service, const std::string& prefix) {
    // Lines before the match are read and lost, so callers must ask for lines in the order in
    // which the service prints them.
    for (auto line = service.ReadLine(); line; line = service.ReadLine()) {
        if (line->rfind(prefix, 0) == 0) return line;
    }
    return std::nullopt;
}

TEST(ChatServiceProgramTest, PushesAnAlertOnRequestAndEndsWithItsInput) {
    ChildProcess service(LUMENO_CHAT_SERVICE, {"--session-port", "0"});
    const std::uint16_t port = PortOf(service);
    ASSERT_NE(port, 0);
    TcpClient member(port);
    ASSERT_TRUE(member.Send(kLogin));
    ASSERT_EQ(LineStarting(service, "login"), R"(login 1 "00.1A.2B.3C.4D.5E" "PC")");

    service.Write(R"(alert {"KIND":"evt","ROOMNO":5,"ROOMNM":"공시방","NMSG":"새 공시"})"
                  "\n");
    EXPECT_EQ(LineStarting(service, "alert"), "alert 1");
    // The s suffix keeps the zero byte at the end, so size() counts it and the comparison covers
    // the terminator too.
    const std::string record =
        "<PKT><GBN>2005</GBN><KIND>evt</KIND><ROOMNO>5</ROOMNO><ROOMNM>공시방</ROOMNM>"
        "<NMSG>새 공시</NMSG></PKT>\0"s;
    EXPECT_EQ(member.Receive(record.size()), record);

    service.Write("alert {\"NMSG\": \"<PKT>\"}\n");
    EXPECT_EQ(LineStarting(service, "error"), "error text may not hold <, > or control characters");

    service.CloseInput();
    const auto status = service.Wait(5s);
    ASSERT_TRUE(status);
    // WEXITSTATUS means something only after WIFEXITED, so a death by signal fails here instead of
    // passing as 0.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_TRUE(member.ClosedByPeer());
}

TEST(ChatServiceProgramTest, AlertsOnAScheduleWhenAsked) {
    ChildProcess service(LUMENO_CHAT_SERVICE, {"--alert-every", "1"});
    const std::uint16_t port = PortOf(service);
    ASSERT_NE(port, 0);
    TcpClient member(port);
    member.Send(kLogin);
    ASSERT_TRUE(LineStarting(service, "login"));
    EXPECT_EQ(LineStarting(service, "alert"), "alert 1");
    // The expected start is 20 bytes long: 5 + 5 + 4 + 6. The rest of the scheduled alert is left
    // open.
    const std::string received = member.Receive(20, 5s);
    EXPECT_EQ(received, "<PKT><GBN>2005</GBN>");
}

TEST(ChatServiceProgramTest, RefusesWhatItDoesNotKnow) {
    // In turn: an option without its value, a port above 65535, an unknown option and a negative
    // interval.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--session-port"},
                                                      {"--session-port", "70000"},
                                                      {"--colour", "blue"},
                                                      {"--alert-every", "-1"}}) {
        ChildProcess service(LUMENO_CHAT_SERVICE, arguments);
        const auto status = service.Wait(5s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
    }
}

}  // namespace
}  // namespace lumeno::peers
