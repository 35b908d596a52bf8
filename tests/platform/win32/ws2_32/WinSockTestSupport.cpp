/*
 * Starts Windows Sockets and makes a window for each test, then lets tests wait for socket
 * messages and read them back. Pumping delivers the messages to the window's log; the queries pick
 * out one socket's entries, in order. The helpers that make sockets build on both, so they need
 * SetUp to have run.
 */
#include "WinSockTestSupport.h"

#include "RealTimePump.h"

namespace lumeno::win32::testing {

void PrintTo(const Notification& n, std::ostream* os) {
    *os << "{socket " << n.socket << ", event " << n.event << ", error " << n.error << '}';
}

void WinSockTest::SetUp() {
    WindowTest::SetUp();
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    window = Make(0);
    ASSERT_NE(window, nullptr);
}

void WinSockTest::TearDown() {
    WSACleanup();
    WindowTest::TearDown();
}

bool WinSockTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // Qualified, since the bare name would find this member instead of the free function.
    return testing::PumpUntil(desktop, done, limit);
}

void WinSockTest::PumpFor(std::chrono::milliseconds period) {
    // A condition that is never true keeps the pump running to its limit.
    PumpUntil([] { return false; }, period);
}

std::vector<Notification> WinSockTest::Notifications(SOCKET socket) const {
    std::vector<Notification> found;
    for (const Logged& l : log) {
        if (l.message == kSocketMessage && l.wParam == socket) {
            // lParam carries the event in its low word and the error in its high word.
            found.push_back({socket, WSAGETSELECTEVENT(l.lParam), WSAGETSELECTERROR(l.lParam)});
        }
    }
    return found;
}

std::vector<WORD> WinSockTest::Events(SOCKET socket) const {
    std::vector<WORD> events;
    for (const Notification& n : Notifications(socket)) events.push_back(n.event);
    return events;
}

sockaddr_in WinSockTest::Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

SOCKET WinSockTest::SelectedSocket(long events) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    // Selecting also makes the socket non-blocking, which is why the connect in ConnectedTo
    // reports WSAEWOULDBLOCK.
    EXPECT_EQ(WSAAsyncSelect(s, window, kSocketMessage, events), 0);
    return s;
}

SOCKET WinSockTest::ConnectedTo(TcpPeer& peer) {
    SOCKET s = SelectedSocket();
    const sockaddr_in address = Loopback(peer.port());
    EXPECT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_TRUE(peer.Accept());
    // Waits for two events, then checks which they are and their order.
    EXPECT_TRUE(PumpUntil([&] { return Events(s).size() >= 2; }));
    EXPECT_EQ(Events(s), (std::vector<WORD>{FD_CONNECT, FD_WRITE}));
    ForgetNotifications();
    return s;
}

}  // namespace lumeno::win32::testing
