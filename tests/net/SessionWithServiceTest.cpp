// The session against the chat service stand-in (lumeno-chat-service) on loopback: the
// login the service sees, alerts and chat messages coming back, and a new login after the
// service was restarted.
#include <optional>

#include "NetTestSupport.h"
#include "net/CVamoroSocket.h"
#include "platform/win32/kernel32/ChildProcess.h"

namespace lumeno::net::testing {
namespace {

using win32::testing::ChildProcess;

class SessionWithServiceTest : public NetTest {
protected:
    // Starts the service and takes the port from its first line, which matters with port 0, where
    // the caller does not know the number beforehand. "session-port " is 13 characters long, so
    // the number starts at index 13.
    std::unique_ptr<ChildProcess> StartService(std::uint16_t port = 0) {
        auto service = std::make_unique<ChildProcess>(
            LUMENO_CHAT_SERVICE, std::vector<std::string>{"--session-port", std::to_string(port)});
        const auto line = service->ReadLine();
        EXPECT_TRUE(line && line->rfind("session-port ", 0) == 0);
        if (line) port_ = static_cast<std::uint16_t>(std::stoi(line->substr(13)));
        return service;
    }
    // Pumps until the service reports a line starting with `prefix`; the line.
    std::optional<std::string> AwaitReport(ChildProcess& service, const std::string& prefix) {
        std::optional<std::string> found;
        // Each round reads the lines already waiting without blocking, so the session keeps being
        // pumped. Lines that do not match are consumed and lost, so reports have to be awaited in
        // the order the service writes them. If none matches within PumpUntil's default limit, the
        // result is empty.
        PumpUntil([&] {
            for (auto line = service.ReadLine(std::chrono::milliseconds(0)); line;
                 line = service.ReadLine(std::chrono::milliseconds(0))) {
                if (line->rfind(prefix, 0) == 0) {
                    found = line;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::uint16_t port_ = 0;
};

TEST_F(SessionWithServiceTest, LogsInThenHearsAlertsAndChatMessages) {
    auto service = StartService();
    Configure("127.0.0.1", port_);
    CVamoroSocket session;
    ASSERT_TRUE(session.ConnectToService());
    EXPECT_EQ(AwaitReport(*service, "login"), R"(login 1 "00.1A.2B.3C.4D.5E" "PC")");
    EXPECT_TRUE(session.IsConnected());

    // The alert is one line of JSON on the service's input; its fields come back as elements of a
    // 2005 record in the same order.
    service->Write(R"(alert {"KIND":"buy","ROOMNO":3,"ROOMNM":"종목방","NMSG":"돌파"})"
                   "\n");
    ASSERT_TRUE(PumpUntil([&] { return sink.delivered.size() == 1; }));
    EXPECT_EQ(sink.delivered[0].text,
              u"<PKT><GBN>2005</GBN><KIND>buy</KIND><ROOMNO>3</ROOMNO><ROOMNM>종목방</ROOMNM>"
              u"<NMSG>돌파</NMSG></PKT>");
    EXPECT_EQ(sink.delivered[0].route, 1);

    // The constructor's number becomes the GBN element, so only MSG is added here, and the service
    // returns the message as an equal record.
    PacketText chat(3000);
    chat.AddValue(u"MSG", u"안녕");
    EXPECT_GT(session.SendPacket(chat), 0);
    ASSERT_TRUE(PumpUntil([&] { return sink.delivered.size() == 2; }));
    EXPECT_EQ(sink.delivered[1].text, u"<PKT><GBN>3000</GBN><MSG>안녕</MSG></PKT>");

    PacketText keepAlive(16);
    EXPECT_GT(session.SendPacket(keepAlive), 0);
    EXPECT_EQ(AwaitReport(*service, "keepalive"), "keepalive 1");
}

TEST_F(SessionWithServiceTest, LogsInAgainWhenTheServiceIsBack) {
    auto service = StartService();
    // Kept aside because StartService overwrites port_ with whatever the second service reports.
    const std::uint16_t port = port_;
    Configure("localhost", port);
    CVamoroSocket session;
    ASSERT_TRUE(session.ConnectToService());
    ASSERT_TRUE(AwaitReport(*service, "login"));

    // The service ends when its input closes. The test waits for the process and then for the
    // session to notice, so that the next ConnectToService starts from a dropped link.
    service->CloseInput();
    ASSERT_TRUE(service->Wait());
    ASSERT_TRUE(PumpUntil([&] { return !session.IsConnected(); }));

    // The same port is requested because the configuration file still names it and is not written
    // again.
    service = StartService(port);
    ASSERT_EQ(port_, port);
    ASSERT_TRUE(session.ConnectToService());
    EXPECT_EQ(AwaitReport(*service, "login"), R"(login 1 "00.1A.2B.3C.4D.5E" "PC")");
    EXPECT_TRUE(session.IsConnected());
}

}  // namespace
}  // namespace lumeno::net::testing
