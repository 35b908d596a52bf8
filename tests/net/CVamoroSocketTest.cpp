// The session with the chat service on real loopback connections: the login with the
// machine's identity, delivery of every record in order to the main window, the connected
// flag as the link comes and goes, and sending when the socket cannot take everything at
// once.
#include <thread>

#include "NetTestSupport.h"
#include "net/CVamoroSocket.h"

namespace lumeno::net::testing {
namespace {

using namespace std::string_literals;
using win32::testing::RefusingPort;

// The s suffix keeps the two closing zero bytes in the string, so size() counts them and the peer
// waits for them too. The GUID is the identity that NetTest::SetUp gives the program.
const std::string kLogin =
    "<PKT><GBN>17</GBN><GUID>00.1A.2B.3C.4D.5E</GUID><MEDIA>PC</MEDIA></PKT>\0\0"s;

class CVamoroSocketTest : public NetTest {
protected:
    // A session connected to `peer` that has logged in.
    void Connect(CVamoroSocket& session, TcpPeer& peer, const std::string& host = "127.0.0.1") {
        // The session takes its host and port from the configuration file, so the file has to name
        // the peer's port before ConnectToService runs.
        Configure(host, peer.port());
        ASSERT_TRUE(session.ConnectToService());
        // Accept waits only 1 ms per try because the session makes progress only while this thread
        // pumps.
        ASSERT_TRUE(PumpUntil([&] { return peer.Accept(1ms); }));
        ASSERT_TRUE(PumpUntil([&] { return session.IsConnected(); }));
        // Reads exactly the login's bytes, so a later Receive in the test starts with the first
        // byte sent after it.
        ASSERT_EQ(peer.Receive(kLogin.size()), kLogin);
    }
    static std::string Record(int gbn, const std::string& body) {
        return "<PKT><GBN>" + std::to_string(gbn) + "</GBN>" + body + "</PKT>";
    }
    static std::string Bytes(const std::string& text) { return text + "\0\0"s; }
};

TEST_F(CVamoroSocketTest, LogsInWithTheMachineIdentityByAddressOrName) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        TcpPeer peer;
        CVamoroSocket session;
        Connect(session, peer, host);
        int size = 0;
        int length = sizeof size;
        getsockopt(session.GetSocketHandle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&size),
                   &length);
        EXPECT_EQ(size, 16384);
        getsockopt(session.GetSocketHandle(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size),
                   &length);
        EXPECT_EQ(size, 16384);
    }
}

TEST_F(CVamoroSocketTest, DeliversEveryRecordInOrderToTheMainWindow) {
    TcpPeer peer;
    CVamoroSocket session;
    Connect(session, peer);
    std::string stream;
    std::vector<std::u16string> expected;
    for (int i = 0; i < 300; ++i) {
        // The message length i % 97 runs from 0 to 96 and starts over at i = 97, so record ends
        // fall at shifting places relative to the session's reads. SEQ makes a lost, doubled or
        // swapped record visible in the comparison.
        const std::string record =
            Record(2005, "<SEQ>" + std::to_string(i) + "</SEQ><NMSG>" +
                             std::string(static_cast<size_t>(i % 97), 'm') + "</NMSG>");
        stream += record + '\0';
        expected.emplace_back(record.begin(), record.end());
    }
    // A stray line break, a stray zero byte, and a percent sign, which the packet keeps as
    // the full-width sign.
    stream += "\n" + Record(1, "") + "\0\0"s + Record(3000, "<MSG>100%</MSG>") + '\0';
    // Of the two zero bytes after the GBN 1 record, the first is the byte that completes it and
    // the second is the stray one before the next start.
    expected.push_back(u"<PKT><GBN>1</GBN></PKT>");
    expected.push_back(u"<PKT><GBN>3000</GBN><MSG>100\uFF05</MSG></PKT>");
    peer.Send(stream);
    ASSERT_TRUE(PumpUntil([&] { return sink.delivered.size() == expected.size(); }));
    // The wait above stops as soon as the count is right; pumping on lets a surplus delivery show
    // up in the comparison.
    PumpFor();
    EXPECT_EQ(sink.Texts(), expected);
    for (const auto& d : sink.delivered) EXPECT_EQ(d.route, 1);
    EXPECT_TRUE(session.IsConnected());
}

TEST_F(CVamoroSocketTest, ARecordSplitOverReadsIsDeliveredOnceItsEndAndTheByteAfterCame) {
    TcpPeer peer;
    CVamoroSocket session;
    Connect(session, peer);
    peer.Send("<PKT><GBN>20");
    PumpFor(50ms);
    peer.Send("05</GBN></PKT>");
    // The end tag is complete by now, but a record is released only with one more byte behind it.
    // The line break sent next is that byte and is not part of the text.
    PumpFor(50ms);
    EXPECT_TRUE(sink.delivered.empty());
    peer.Send("\n");
    ASSERT_TRUE(PumpUntil([&] { return !sink.delivered.empty(); }));
    EXPECT_EQ(sink.Texts(), (std::vector<std::u16string>{u"<PKT><GBN>2005</GBN></PKT>"}));
}

TEST_F(CVamoroSocketTest, TheConnectedFlagFollowsTheLink) {
    struct Case {
        const char* name;
        void (*end)(TcpPeer&);
    };
    for (const Case& c : {Case{"the peer closes", [](TcpPeer& p) { p.Close(); }},
                          Case{"the peer resets", [](TcpPeer& p) { p.Reset(); }}}) {
        SCOPED_TRACE(c.name);
        TcpPeer peer;
        CVamoroSocket session;
        Connect(session, peer);
        c.end(peer);
        ASSERT_TRUE(PumpUntil([&] { return !session.IsConnected(); }));
        // Nothing reconnects by itself; a new start logs in anew.
        PumpFor();
        // A zero wait only looks for a connection that is already there; a reconnect made during
        // PumpFor would be found here.
        EXPECT_FALSE(peer.Accept(0ms));
        ASSERT_TRUE(session.ConnectToService());
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(PumpUntil([&] { return session.IsConnected(); }));
        EXPECT_EQ(peer.Receive(kLogin.size()), kLogin);
    }
}

TEST_F(CVamoroSocketTest, ARefusedOrUnansweredConnectionNeverCountsAsConnected) {
    SilentListener silent;
    for (std::uint16_t port : {RefusingPort(), silent.port()}) {
        SCOPED_TRACE(port);
        Configure("127.0.0.1", port);
        CVamoroSocket session;
        // True means only that the attempt was started. Whether it succeeded shows later in
        // IsConnected, which is why both the refusing and the silent port give true here.
        EXPECT_TRUE(session.ConnectToService());
        PumpFor(200ms);
        EXPECT_FALSE(session.IsConnected());
        // Nothing goes out meanwhile: the record is dropped.
        PacketText keepAlive(16);
        EXPECT_EQ(session.SendPacket(keepAlive), -1);
    }
}

TEST_F(CVamoroSocketTest, ARecordWithoutAConnectionIsDropped) {
    CVamoroSocket session;
    PacketText record(3000);
    EXPECT_EQ(session.SendPacket(record), -1);
    EXPECT_FALSE(session.IsConnected());
}

TEST_F(CVamoroSocketTest, WhatTheSocketDoesNotTakeGoesOutLaterInOrder) {
    TcpPeer peer;
    CVamoroSocket session;
    Connect(session, peer);
    // The peer reads nothing for now: far more than the socket's buffers can hold.
    std::string sent;
    for (int i = 0; i < 200; ++i) {
        PacketText record(3000);
        record.AddNumber(u"SEQ", i);
        // The letter changes from record to record, 'a' for 0 up to 'z' for 25 and 'a' again for
        // 26, so misplaced bytes break the comparison. The 200 records come to more than 800,000
        // bytes against a send buffer of 16384.
        record.AddValue(u"MSG", std::u16string(4000, u'a' + static_cast<char16_t>(i % 26)));
        size_t length = 0;
        const auto bytes = record.ToUtf8(length);
        // SendPacket reports the record's full UTF-8 length even when part of it has to wait
        // inside the session for the socket.
        ASSERT_EQ(session.SendPacket(record), static_cast<int>(length));
        sent.append(bytes.get(), length);
    }
    EXPECT_TRUE(session.IsConnected());
    std::string received;
    PumpUntil(
        [&] {
            // Asks only for the bytes still missing and waits briefly, so that pumping between the
            // calls lets the session write what it kept back.
            received += peer.Receive(sent.size() - received.size(), 1ms);
            return received.size() == sent.size();
        },
        20s);
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
    EXPECT_TRUE(session.IsConnected());
}

TEST_F(CVamoroSocketTest, ARecordThatDoesNotFitFailsWithNothingOfItSent) {
    TcpPeer peer;
    CVamoroSocket session;
    Connect(session, peer);
    std::string sent;
    int result = 0;
    // Adds records of at least 64 KB until one is refused. The bound of 100 ends the loop if none
    // is, and the assertion on result then fails.
    for (int i = 0; i < 100 && result >= 0; ++i) {
        PacketText record(3000);
        record.AddValue(u"MSG", std::u16string(64 * 1024, u'a' + static_cast<char16_t>(i % 26)));
        size_t length = 0;
        const auto bytes = record.ToUtf8(length);
        result = session.SendPacket(record);
        // Only accepted records count as sent, so the refused one is missing from the expected
        // bytes and any part of it on the wire makes the sizes differ.
        if (result >= 0) sent.append(bytes.get(), length);
    }
    ASSERT_EQ(result, -1);
    EXPECT_FALSE(session.IsConnected());
    // Everything that was taken arrives complete; nothing of the refused record follows.
    std::string received;
    PumpUntil(
        [&] {
            received += peer.Receive(sent.size() - received.size(), 1ms);
            return received.size() == sent.size();
        },
        20s);
    PumpFor();
    // The loop above never asks for more than the expected size. This extra read picks up whatever
    // might follow, such as the beginning of the refused record.
    received += peer.ReceiveAll(50ms);
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

TEST_F(CVamoroSocketTest, AStreamWithoutAnEndIsDiscardedPastTheLimitAndTheLinkStays) {
    TcpPeer peer;
    CVamoroSocket session;
    Connect(session, peer);
    // Far more than the socket's buffers: the peer writes while this thread reads.
    std::thread writer([&] {
        // The end tag after the x bytes closes a record without a start, which is dropped; the
        // 2005 record behind it must still arrive. Sending from this thread instead would block
        // once the buffers are full, as nothing would pump the session's reads.
        peer.Send(std::string(ServiceRecordReader::kLimit + 4096, 'x') + "</PKT>\n" +
                  Record(2005, "<NMSG>after</NMSG>") + "\n");
    });
    const bool delivered = PumpUntil([&] { return !sink.delivered.empty(); }, 30s);
    // Joined before the assertion, because a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the process.
    writer.join();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::u16string>{u"<PKT><GBN>2005</GBN><NMSG>after</NMSG></PKT>"}));
    EXPECT_TRUE(session.IsConnected());
}

}  // namespace
}  // namespace lumeno::net::testing
