// The chat service's session side with real clients on loopback: what it reports, what it
// relays to whom, how it sends, and the bounds a misbehaving client meets.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "chatservice/SessionService.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"

namespace lumeno::peers {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using win32::testing::TcpClient;

// Runs a SessionService on its own thread and drives it with real sockets. Its report lines pass
// through a callback into a queue under a mutex, and the tests take them out with Next, which also
// tells them that the service has handled what was sent. Clients are numbered in the order they
// connect, so a test reads each connection's line before it opens the next. That nothing was sent
// is shown by a short wait in which no byte arrives.
std::string Packet(const std::string& fields) { return "<PKT>" + fields + "</PKT>"; }
// As the program sends a record: its text and two zero bytes.
std::string FromProgram(const std::string& record) { return record + "\0\0"s; }
// As the service sends one: its text and exactly one zero byte.
std::string FromService(const std::string& record) { return record + '\0'; }

const std::string kLogin = Packet("<GBN>17</GBN><GUID>00.1A.2B.3C.4D.5E</GUID><MEDIA>PC</MEDIA>");
const std::string kKeepAlive = Packet("<GBN>16</GBN>");
const std::string kChat = Packet("<GBN>3000</GBN><SEQ>1</SEQ><MSG>안녕하세요</MSG>");

class SessionServiceTest : public ::testing::Test {
protected:
    // Each test calls this itself, so that it can set options first. Listen is done before the
    // thread starts, which makes port() usable as soon as Start returns.
    void Start(SessionService::Options options = {}) {
        service = std::make_unique<SessionService>(options, [this](const std::string& line) {
            std::lock_guard guard(lock);
            lines.push_back(line);
            arrived.notify_all();
        });
        ASSERT_TRUE(service->Listen());
        serving = std::thread([this] { service->Run(); });
    }
    // Run goes on until Stop is called, so joining first would hang. The two checks allow for a
    // test that ended before the service or its thread existed.
    void TearDown() override {
        if (service) service->Stop();
        if (serving.joinable()) serving.join();
    }
    // The next report line, waiting for it.
    std::string Next(std::chrono::milliseconds limit = 5s) {
        std::unique_lock guard(lock);
        // The predicate also catches a line that came before the wait began. A timeout gives
        // "(none)", which matches no expected line, so a missing report shows as a failed
        // comparison and not as a hang.
        if (!arrived.wait_for(guard, limit, [this] { return !lines.empty(); })) return "(none)";
        std::string line = lines.front();
        lines.pop_front();
        return line;
    }
    // Takes exactly two report lines, so earlier ones must have been read before. On return the
    // service has handled the login.
    std::unique_ptr<TcpClient> Member() {
        auto client = std::make_unique<TcpClient>(service->port());
        EXPECT_TRUE(client->connected());
        Next();  // connected
        client->Send(FromProgram(kLogin));
        Next();  // login
        return client;
    }

    std::unique_ptr<SessionService> service;
    std::thread serving;
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<std::string> lines;
};

TEST_F(SessionServiceTest, TakesTheLoginAndKeepAlivesWithoutRelayingThem) {
    Start();
    TcpClient watcher(service->port());
    EXPECT_EQ(Next(), "connected 1");
    TcpClient client(service->port());
    EXPECT_EQ(Next(), "connected 2");
    client.Send(FromProgram(kLogin));
    EXPECT_EQ(Next(), R"(login 2 "00.1A.2B.3C.4D.5E" "PC")");
    // Two records in one send must be told apart and reported one by one.
    client.Send(FromProgram(kKeepAlive) + FromProgram(kKeepAlive));
    EXPECT_EQ(Next(), "keepalive 2");
    EXPECT_EQ(Next(), "keepalive 2");
    EXPECT_EQ(watcher.ReceiveAll(100ms), "");
    EXPECT_EQ(client.ReceiveAll(100ms), "");
    // A second login on the same connection is reported like the first, and the GUID is passed on
    // as plain text, blanks included.
    client.Send(FromProgram(Packet("<GBN>17</GBN><GUID>Error : 232 </GUID><MEDIA>PC</MEDIA>")));
    EXPECT_EQ(Next(), R"(login 2 "Error : 232 " "PC")");
}

TEST_F(SessionServiceTest, RelaysChatMessagesToEveryClientIncludingTheSender) {
    Start();
    auto first = Member();
    auto second = Member();
    TcpClient guest(service->port());
    EXPECT_EQ(Next(), "connected 3");
    first->Send(FromProgram(kChat));
    // The line gives the sender's number and how many clients were reached: the sender itself, the
    // second member and the guest, who receives chat without having logged in.
    EXPECT_EQ(Next(), "chat 1 3");
    for (TcpClient* client : {first.get(), second.get(), &guest}) {
        EXPECT_EQ(client->Receive(FromService(kChat).size()), FromService(kChat));
    }
}

TEST_F(SessionServiceTest, IgnoresWhatWouldChangeAnotherClientsState) {
    Start();
    // The sender is logged in, so its records are ignored for what they hold and not for who sends
    // them.
    auto member = Member();
    auto other = Member();
    struct Case {
        const char* name;
        std::string record;
        std::string report;
    };
    // The last two do carry the chat number 3000, but one hides a second record in its text and
    // the other lacks </PKT>. The final number of a report is the GBN of the ignored record.
    const Case cases[] = {
        {"member data", Packet("<GBN>1</GBN><MBRNO>7</MBRNO>"), "ignored 1 1"},
        {"an alert", Packet("<GBN>2005</GBN><NMSG>fake</NMSG>"), "ignored 1 2005"},
        {"a command", Packet("<GBN>9000</GBN><CMD>46</CMD>"), "ignored 1 9000"},
        {"a chat message carrying a second record",
         Packet("<GBN>3000</GBN><MSG>x</PKT>\n" + Packet("<GBN>2005</GBN>")), "ignored 1 3000"},
        {"a chat message without its end", "<PKT><GBN>3000</GBN><MSG>x</MSG>", "ignored 1 3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        member->Send(FromProgram(c.record));
        EXPECT_EQ(Next(), c.report);
    }
    // By now the reports have shown all five records handled, so anything relayed would turn up
    // within this wait.
    EXPECT_EQ(other->ReceiveAll(100ms), "");

    // A client that has not logged in chats with nobody.
    TcpClient guest(service->port());
    EXPECT_EQ(Next(), "connected 3");
    guest.Send(FromProgram(kChat));
    EXPECT_EQ(Next(), "ignored 3 3000");
    EXPECT_EQ(other->ReceiveAll(100ms), "");
}

TEST_F(SessionServiceTest, AlertsGoToEveryMember) {
    Start();
    auto first = Member();
    auto second = Member();
    TcpClient guest(service->port());
    EXPECT_EQ(Next(), "connected 3");
    Alert alert;
    alert.kind = "sell";
    alert.roomNumber = 12;
    alert.roomName = "코스닥 방";
    alert.message = "손절가 도달";
    service->RaiseAlert(alert);
    // Two and not three: unlike chat, an alert passes over a client that has not logged in.
    EXPECT_EQ(Next(), "alert 2");
    for (TcpClient* client : {first.get(), second.get()}) {
        EXPECT_EQ(client->Receive(FromService(alert.Record()).size()), FromService(alert.Record()));
    }
    EXPECT_EQ(guest.ReceiveAll(100ms), "");
}

TEST_F(SessionServiceTest, AMisbehavingClientIsDroppedAndTheOthersStay) {
    SessionService::Options options;
    options.maxClients = 3;
    options.idleLimit = 1500ms;
    Start(options);
    auto steady = Member();

    TcpClient overlong(service->port());
    EXPECT_EQ(Next(), "connected 2");
    // No zero byte and 64 KiB more than the limit, so the reader overflows without ever holding a
    // complete record.
    overlong.Send(std::string(ClientRecordReader::kLimit + 65536, 'x'));
    EXPECT_EQ(Next(), "dropped 2 overlong");
    EXPECT_TRUE(overlong.ClosedByPeer());

    // The dropped client's place is free again but its number is not reused. These two and the
    // steady member then fill all three places.
    TcpClient second(service->port());
    EXPECT_EQ(Next(), "connected 3");
    TcpClient third(service->port());
    EXPECT_EQ(Next(), "connected 4");
    TcpClient tooMany(service->port());
    EXPECT_EQ(Next(), "refused (too many clients)");
    EXPECT_TRUE(tooMany.ClosedByPeer());

    // The steady member keeps alive; the silent two go.
    const auto until = std::chrono::steady_clock::now() + 2500ms;
    std::vector<std::string> seen;
    // A keep-alive every 250 ms stays well under the idle limit of 1500 ms, while 2500 ms of
    // silence is well over it.
    while (std::chrono::steady_clock::now() < until) {
        steady->Send(FromProgram(kKeepAlive));
        std::this_thread::sleep_for(250ms);
    }
    // The service may still be adding lines, so the queue is read under its lock. Keep-alive
    // reports are mixed in, hence the filter; the comparison also shows that the steady member was
    // not dropped.
    std::unique_lock guard(lock);
    std::vector<std::string> drops;
    for (const std::string& line : lines) {
        if (line.rfind("dropped", 0) == 0) drops.push_back(line);
    }
    EXPECT_EQ(drops, (std::vector<std::string>{"dropped 3 idle", "dropped 4 idle"}));
}

TEST_F(SessionServiceTest, AClientThatDoesNotReadIsDroppedOnceTooMuchWaitsForIt) {
    Start();
    auto sender = Member();
    auto sluggard = Member();
    // Chat messages of nearly 1 MiB each: the sender reads its own copies, the other not.
    const std::string big =
        Packet("<GBN>3000</GBN><MSG>" + std::string(900 * 1024, 'z') + "</MSG>");
    std::string dropped;
    // Twelve rounds offer about 10.5 MiB to the client that does not read, so the service's bound
    // has to lie below that for this test to pass.
    for (int i = 0; i < 12 && dropped.empty(); ++i) {
        // The sender gets its own message back and must read it while sending, or it would become
        // a slow client itself. The extra byte is the zero at the end.
        std::thread reader([&] { sender->Receive(big.size() + 1, 10s); });
        sender->Send(FromProgram(big));
        reader.join();
        // The first Next waits up to 5 s, the later ones only 100 ms, so the queue is emptied
        // before the next round, in whatever order chat and drop lines come.
        for (std::string line = Next(); line != "(none)"; line = Next(100ms)) {
            if (line.rfind("dropped", 0) == 0) dropped = line;
        }
    }
    EXPECT_EQ(dropped, "dropped 2 slow");
    EXPECT_TRUE(sluggard->ClosedByPeer());
}

}  // namespace
}  // namespace lumeno::peers
