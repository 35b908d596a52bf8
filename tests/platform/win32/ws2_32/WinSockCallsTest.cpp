// The plain Windows Sockets calls: start-up and clean-up, handles, argument errors,
// options, names, byte order and address text, and blocking sockets on loopback.
#include <algorithm>
#include <cstring>
#include <thread>

#include "WinSockTestSupport.h"

namespace lumeno::win32::testing {
namespace {

using WinSockCallsTest = WinSockTest;

// A request above 2.2 is granted 2.2, one from 1.0 up to 2.2 is granted as asked, and one below
// 1.0 is refused. MAKEWORD takes the major version first, as the low byte, so MAKEWORD(2, 5) asks
// for 2.5.
TEST(WinSockStartupTest, GrantsVersionsUpToTwoPointTwo) {
    struct Case {
        WORD requested;
        int result;
        WORD granted;
    };
    const Case cases[] = {
        {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)}, {MAKEWORD(1, 0), 0, MAKEWORD(1, 0)},
        {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)}, {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
        {MAKEWORD(2, 5), 0, MAKEWORD(2, 2)}, {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        WSADATA data{};
        ASSERT_EQ(WSAStartup(c.requested, &data), c.result);
        // A refused start-up is not counted, so it must not be paired with a WSACleanup.
        if (c.result != 0) continue;
        EXPECT_EQ(data.wVersion, c.granted);
        EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
        EXPECT_STREQ(data.szSystemStatus, "Running");
        // Each granted start-up is undone here, so the next case negotiates its version from a
        // stopped state.
        EXPECT_EQ(WSACleanup(), 0);
    }
}

// Uses TEST rather than the fixture, because WinSockTest::SetUp calls WSAStartup and would hide
// the state before the first start-up.
TEST(WinSockStartupTest, CallsBeforeStartupAndAfterTheLastCleanupFail) {
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    WSADATA data;
    // Start-ups are counted: these two successes need two clean-ups before the calls fail again.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    // Only the last clean-up ends Windows Sockets, and closes what is left open.
    EXPECT_EQ(WSACleanup(), 0);
    // The socket still answers after the first clean-up, which shows that one start-up is still in
    // force.
    u_long waiting = 0;
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0);
    EXPECT_EQ(WSACleanup(), 0);
    // The error is WSANOTINITIALISED and not WSAENOTSOCK: the start-up state is checked before the
    // handle.
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    // With Windows Sockets started again the handle itself is looked up, and WSAENOTSOCK shows
    // that the last clean-up really closed the socket instead of only hiding it.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(WSACleanup(), 0);
}

TEST_F(WinSockCallsTest, MakesOnlyIpv4StreamSockets) {
    struct Case {
        int af, type, protocol, error;
    };
    // Each failing row changes just one argument of a valid call, so the expected error belongs to
    // that argument: family, type or protocol.
    const Case cases[] = {
        {AF_INET, SOCK_STREAM, 0, 0},
        {AF_INET, SOCK_STREAM, IPPROTO_TCP, 0},
        {23 /* AF_INET6 */, SOCK_STREAM, 0, WSAEAFNOSUPPORT},
        {AF_INET, 2 /* SOCK_DGRAM */, 0, WSAESOCKTNOSUPPORT},
        {AF_INET, SOCK_STREAM, 17 /* IPPROTO_UDP */, WSAEPROTONOSUPPORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const SOCKET s = socket(c.af, c.type, c.protocol);
        if (c.error == 0) {
            EXPECT_NE(s, INVALID_SOCKET);
            EXPECT_EQ(closesocket(s), 0);
        } else {
            EXPECT_EQ(s, INVALID_SOCKET);
            EXPECT_EQ(WSAGetLastError(), c.error);
        }
    }
}

// A POSIX host hands out the lowest free descriptor again, so a handle must not simply be the
// descriptor. Otherwise a program holding a closed handle could act on a later, unrelated socket
// instead of getting WSAENOTSOCK.
TEST_F(WinSockCallsTest, HandlesAreNeverReused) {
    const SOCKET first = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(closesocket(first), 0);
    const SOCKET second = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(closesocket(first), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    u_long waiting;
    EXPECT_EQ(ioctlsocket(first, FIONREAD, &waiting), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(closesocket(second), 0);
}

TEST_F(WinSockCallsTest, BindChecksItsAddress) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the host choose a free port, so the test does not depend on a fixed one being
    // available.
    sockaddr_in address = Loopback(0);
    EXPECT_EQ(bind(s, nullptr, sizeof address), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    // A length one byte short of a sockaddr_in fails with the same error as a null address.
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address - 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    address.sin_family = 23;
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);

    // Listening needs a bound socket; the host would have bound it itself.
    EXPECT_EQ(listen(s, 5), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);

    // The three refused binds left the socket unbound, so the same socket can still be bound once
    // the family is put right.
    address.sin_family = AF_INET;
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    sockaddr_in bound{};
    int length = sizeof bound;
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    EXPECT_EQ(length, static_cast<int>(sizeof bound));
    EXPECT_EQ(bound.sin_family, AF_INET);
    // getsockname reports the port the host chose, not the 0 that was asked for.
    EXPECT_NE(bound.sin_port, 0);
    EXPECT_EQ(bound.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // The length is read as the room available before it is written, so it has to be set again for
    // each call; one byte too few is WSAEFAULT.
    length = sizeof bound - 1;
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    ASSERT_EQ(listen(s, SOMAXCONN), 0);

    const SOCKET other = socket(AF_INET, SOCK_STREAM, 0);
    // `bound` now holds the real port, so this second bind collides with the listening socket.
    // Binding `address` again would ask for port 0 and get another free port.
    EXPECT_EQ(bind(other, reinterpret_cast<sockaddr*>(&bound), sizeof bound), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
    closesocket(other);
    closesocket(s);
}

TEST_F(WinSockCallsTest, OptionsOfTheSocketLevel) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    const int size = 16384;
    ASSERT_EQ(
        setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size), 0);
    ASSERT_EQ(
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size), 0);
    struct Case {
        int name;
        int value;
    };
    // Windows reports the sizes asked for; type and error read as they are.
    for (const Case& c : {Case{SO_SNDBUF, 16384}, Case{SO_RCVBUF, 16384},
                          Case{SO_TYPE, SOCK_STREAM}, Case{SO_ERROR, 0}}) {
        SCOPED_TRACE(c.name);
        // None of the expected values is -1, so a call that succeeds without writing its result is
        // noticed.
        int value = -1;
        int length = sizeof value;
        ASSERT_EQ(getsockopt(s, SOL_SOCKET, c.name, reinterpret_cast<char*>(&value), &length), 0);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(length, static_cast<int>(sizeof value));
    }

    struct Failure {
        int level, name, length, error;
    };
    // The rows cover an option name that is not supported, a level and name refused with
    // WSAEINVAL, a length of 2 where an int is needed, and SO_TYPE, which can be read above but
    // not set.
    for (const Failure& f : {Failure{SOL_SOCKET, 0x0080 /* SO_LINGER */, 4, WSAENOPROTOOPT},
                             Failure{IPPROTO_TCP, 1 /* TCP_NODELAY */, 4, WSAEINVAL},
                             Failure{SOL_SOCKET, SO_SNDBUF, 2, WSAEFAULT},
                             Failure{SOL_SOCKET, SO_TYPE, 4, WSAENOPROTOOPT}}) {
        SCOPED_TRACE(f.name);
        // The value passed is a valid int in every row, so only the level, the name or the length
        // can cause the failure.
        EXPECT_EQ(setsockopt(s, f.level, f.name, reinterpret_cast<const char*>(&size), f.length),
                  SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), f.error);
    }
    int value;
    // Reading needs room for a whole int as well; 2 bytes are refused, not filled with half the
    // value.
    int shortLength = 2;
    EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&value), &shortLength),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    closesocket(s);
}

// Addresses of one to four parts are read, each part decimal, octal after a leading 0 or
// hexadecimal after 0x. The last part fills the bytes that remain: in "10.1.258" 258 is 0x0102,
// which gives 10.1.1.2. A part before the last must fit one byte, so "1.65536.1" fails, and "08"
// fails because 8 is no octal digit. A trailing space ends the text, while a trailing letter
// spoils it.
TEST(WinSockTextTest, InetAddrReadsTheDottedForms) {
    struct Case {
        const char* text;
        ULONG hostOrder;
    };
    const Case cases[] = {
        {"127.0.0.1", 0x7F000001},
        {"10.1.2.3", 0x0A010203},
        {"0.0.0.0", 0},
        {"10.1", 0x0A000001},
        {"10.1.258", 0x0A010102},
        {"2130706433", 0x7F000001},
        {"0x7f.0.0.1", 0x7F000001},
        {"010.0.0.1", 0x08000001},
        {"1.2.3.4 ", 0x01020304},
        {"255.255.255.255", INADDR_NONE},
        {"256.0.0.1", INADDR_NONE},
        {"1.2.3.4.5", INADDR_NONE},
        {"1.2.3.", INADDR_NONE},
        {"", INADDR_NONE},
        {"localhost", INADDR_NONE},
        {"1.2.3.4x", INADDR_NONE},
        {"08.0.0.1", INADDR_NONE},
        {"1.65536.1", INADDR_NONE},
        {"0x", INADDR_NONE},
        {"4294967296", INADDR_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inet_addr(c.text), htonl(c.hostOrder));
    }
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
}

TEST(WinSockTextTest, ByteOrderIsBigEndianOnTheWire) {
    // The swapped constants hold on a little-endian host, where network order reverses the bytes.
    EXPECT_EQ(htons(0x1F97), 0x971F);
    EXPECT_EQ(ntohs(htons(8087)), 8087);
    EXPECT_EQ(htonl(0x7F000001), 0x0100007Fu);
    EXPECT_EQ(ntohl(htonl(0x12345678)), 0x12345678u);
    const sockaddr_in address = WinSockTest::Loopback(8087);
    // Looks at the port as it lies in memory: 8087 is 0x1F97, so 0x1F must come first.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address.sin_port);
    EXPECT_EQ(bytes[0], 0x1F);
    EXPECT_EQ(bytes[1], 0x97);
}

TEST_F(WinSockCallsTest, BlockingSocketsTalkOnLoopback) {
    TcpPeer peer;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(peer.port());
    // The host completes the handshake from the listening queue, so a blocking connect returns
    // before the peer accepts and one thread can play both sides.
    ASSERT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(peer.Accept());
    sockaddr_in remote{};
    int length = sizeof remote;
    ASSERT_EQ(getpeername(s, reinterpret_cast<sockaddr*>(&remote), &length), 0);
    EXPECT_EQ(ntohs(remote.sin_port), peer.port());

    EXPECT_EQ(send(s, "hello", 5, 0), 5);
    EXPECT_EQ(peer.Receive(5), "hello");
    peer.Send("world");
    char buffer[16] = {};
    // The peek waits for the data and leaves it queued, so the FIONREAD that follows has five
    // bytes to count and the next receive takes the same five.
    EXPECT_EQ(recv(s, buffer, sizeof buffer, MSG_PEEK), 5);
    u_long waiting = 0;
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 5u);
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(send(s, "x", 1, 0x4 /* MSG_DONTROUTE */), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEOPNOTSUPP);

    // Non-blocking: nothing waiting is a would-block, not a wait.
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    peer.Close();
    // The peer's close arrives in its own time: until then recv fails with a would-block, and
    // afterwards it returns 0. Hence the retry under a time limit instead of a single call.
    ASSERT_TRUE(PumpUntil([&] { return recv(s, buffer, sizeof buffer, 0) == 0; }));
    closesocket(s);
}

TEST_F(WinSockCallsTest, DataArrivesWholeWhateverTheReceiveSizes) {
    TcpPeer peer;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(peer.port());
    ASSERT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(peer.Accept());
    std::string sent;
    // Running numbers make the text differ from place to place, so a lost, repeated or swapped
    // piece shows up in the comparison.
    for (int i = 0; sent.size() < 300000; ++i) sent += std::to_string(i) + ',';
    // So much data can exceed the socket buffers and make the sender wait for a reader, so it is
    // sent from a second thread while this one receives.
    std::thread writer([&] { peer.Send(sent); });
    std::string received;
    // Sizes repeat every 5 rounds and peeks come every 7, so the peeks meet different sizes: round
    // 0 has 1, round 7 has 70000 and round 14 has 16384.
    const int sizes[] = {1, 512, 70000, 3, 16384};
    for (size_t round = 0; received.size() < sent.size(); ++round) {
        const int size = sizes[round % 5];
        std::string buffer(static_cast<size_t>(size), '\0');
        u_long waiting = 0;
        ASSERT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0);
        if (round % 7 == 0 && waiting > 0) {
            // A peek shows what the next receive takes.
            const int peeked = recv(s, buffer.data(), size, MSG_PEEK);
            ASSERT_GT(peeked, 0);
            EXPECT_EQ(buffer.substr(0, static_cast<size_t>(peeked)),
                      sent.substr(received.size(), static_cast<size_t>(peeked)));
        }
        const int n = recv(s, buffer.data(), size, 0);
        ASSERT_GT(n, 0);
        // FIONREAD says what one receive can give at least.
        if (waiting > 0) {
            // More data may arrive between the two calls, so the count is a lower bound, capped by
            // the buffer: with 9000 waiting and a size of 512, at least 512 must come.
            EXPECT_GE(static_cast<u_long>(n), std::min<u_long>(waiting, size));
        }
        received.append(buffer.data(), static_cast<size_t>(n));
    }
    writer.join();
    // Compared as a bool, so a failure does not print two texts of 300000 characters.
    EXPECT_TRUE(received == sent);
    closesocket(s);
}

TEST_F(WinSockCallsTest, AcceptsOnAListeningSocket) {
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int length = sizeof address;
    // Overwrites port 0 in `address` with the port the host chose, which the client needs in order
    // to connect.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(listen(listener, 5), 0);

    const SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    // The connection completes in the listener's queue, so this blocking connect returns although
    // accept is called only afterwards.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    sockaddr_in peer{};
    length = sizeof peer;
    const SOCKET accepted = accept(listener, reinterpret_cast<sockaddr*>(&peer), &length);
    ASSERT_NE(accepted, INVALID_SOCKET);
    EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(send(accepted, "ping", 4, 0), 4);
    char buffer[4];
    EXPECT_EQ(recv(client, buffer, 4, 0), 4);

    // A socket that is not listening cannot accept.
    EXPECT_EQ(accept(client, nullptr, nullptr), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    for (SOCKET s : {accepted, client, listener}) closesocket(s);
}

}  // namespace
}  // namespace lumeno::win32::testing
