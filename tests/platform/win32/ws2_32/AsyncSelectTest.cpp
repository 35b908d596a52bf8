// WSAAsyncSelect on real loopback connections: which notifications arrive, how often, and
// what re-enables them, as Windows documents it.
#include "WinSockTestSupport.h"
#include "win32/base/RunLoop.h"

namespace lumeno::win32::testing {
namespace {

// Each test lets a socket's notifications collect while the thread pumps, then compares the whole
// list, so a surplus notification fails the test just as a missing one does.
class AsyncSelectTest : public WinSockTest {
protected:
    // Passes on recv's own result, so a short read shows as a smaller count: asking for 512 with
    // 476 bytes left gives 476. The bytes themselves are dropped.
    int Receive(SOCKET s, int count) {
        std::string buffer(static_cast<size_t>(count), '\0');
        return recv(s, buffer.data(), count, 0);
    }
    // Sends until the socket takes no more; the number of bytes it took.
    static size_t FillSendBuffer(SOCKET s) {
        const std::string chunk(65536, 'x');
        size_t taken = 0;
        // Ends only when send fails, so the socket must be non-blocking. A partial send is counted
        // and the loop goes on, because it is the failing call, not a short one, that makes a
        // later FD_WRITE due.
        for (;;) {
            const int sent = send(s, chunk.data(), static_cast<int>(chunk.size()), 0);
            if (sent == SOCKET_ERROR) break;
            taken += static_cast<size_t>(sent);
        }
        // The loop stops on any error; this check tells a full buffer from a broken connection.
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        return taken;
    }
};

TEST_F(AsyncSelectTest, AConnectionIsReportedOnceThenTheRoomToWrite) {
    TcpPeer peer;
    const SOCKET s = SelectedSocket();
    const sockaddr_in address = Loopback(peer.port());
    // On a non-blocking socket, SOCKET_ERROR with WSAEWOULDBLOCK means that the attempt is under
    // way; its outcome comes later as FD_CONNECT.
    ASSERT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return Events(s).size() == 2; }));
    // Pumping on after the expected count is reached gives a third notification time to show up.
    // The comparison below also fixes the order, connect before write.
    PumpFor();
    EXPECT_EQ(Notifications(s), (std::vector<Notification>{{s, FD_CONNECT, 0}, {s, FD_WRITE, 0}}));
    closesocket(s);
}

TEST_F(AsyncSelectTest, AConnectionThatFailsIsReportedOnceWithItsError) {
    const SOCKET s = SelectedSocket();
    // RefusingPort has closed its own socket by the time it returns, so nothing listens there and
    // the attempt is refused.
    const sockaddr_in address = Loopback(RefusingPort());
    ASSERT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address),
              SOCKET_ERROR);
    // Even a refusal the host knows at once arrives as a notification.
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return !Events(s).empty(); }));
    PumpFor();
    EXPECT_EQ(Notifications(s), (std::vector<Notification>{{s, FD_CONNECT, WSAECONNREFUSED}}));
    closesocket(s);
}

TEST_F(AsyncSelectTest, ReadIsReportedAgainAfterEachReceiveThatLeavesData) {
    TcpPeer peer;
    const SOCKET s = ConnectedTo(peer);
    peer.Send(std::string(1500, 'a'));
    ASSERT_TRUE(PumpUntil([&] { return !Events(s).empty(); }));
    PumpFor();
    // One notification, however long the data waits.
    EXPECT_EQ(Events(s), (std::vector<WORD>{FD_READ}));

    // Takes 512 of the 1500 bytes. The 988 left over make this receive post a second FD_READ.
    EXPECT_EQ(Receive(s, 512), 512);
    EXPECT_TRUE(PumpUntil([&] { return Events(s).size() == 2; }));
    // Leaves 476 of the 988, which gives the third FD_READ.
    EXPECT_EQ(Receive(s, 512), 512);
    EXPECT_TRUE(PumpUntil([&] { return Events(s).size() == 3; }));
    // Asks for 512 but gets the last 476. With nothing left there is no fourth notification,
    // though the receive has re-enabled FD_READ for the bytes sent below.
    EXPECT_EQ(Receive(s, 512), 476);
    PumpFor();
    EXPECT_EQ(Events(s), (std::vector<WORD>{FD_READ, FD_READ, FD_READ}));

    // Data that comes later is reported anew.
    peer.Send("more");
    EXPECT_TRUE(PumpUntil([&] { return Events(s).size() == 4; }));
    closesocket(s);
}

TEST_F(AsyncSelectTest, ACloseComesOnceAfterTheDataBeforeIt) {
    struct Case {
        const char* name;
        bool reset;
        WORD error;
    };
    for (const Case& c : {Case{"close", false, 0}, Case{"reset", true, WSAECONNRESET}}) {
        SCOPED_TRACE(c.name);
        // A closed socket's handle value can be given out again, so what the first round logged
        // must not be counted for the second.
        ForgetNotifications();
        TcpPeer peer;
        const SOCKET s = ConnectedTo(peer);
        if (c.reset) {
            peer.Reset();
        } else {
            peer.Send("last words");
            peer.Close();
            ASSERT_TRUE(PumpUntil([&] { return !Events(s).empty(); }));
            PumpFor();
            // The peer has already closed, yet only FD_READ is here: the close is held back while
            // data waits unread.
            EXPECT_EQ(Events(s), (std::vector<WORD>{FD_READ}));
            char buffer[64];
            // "last words" is 10 bytes, so this empties the socket and lets FD_CLOSE through.
            EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 10);
        }
        // A reset has no data before it, so FD_CLOSE stands alone; the orderly close comes second,
        // after FD_READ.
        ASSERT_TRUE(PumpUntil([&] { return Events(s).size() == (c.reset ? 1u : 2u); }));
        PumpFor();
        EXPECT_EQ(Notifications(s).back(), (Notification{s, FD_CLOSE, c.error}));
        EXPECT_EQ(Notifications(s).size(), c.reset ? 1u : 2u);
        closesocket(s);
    }
}

TEST_F(AsyncSelectTest, WriteIsReportedOnceWhenRoomIsBackAfterAWouldBlock) {
    TcpPeer peer;
    const SOCKET s = ConnectedTo(peer);
    const int size = 16384;
    // With a 16 KB send buffer, each 64 KB chunk offered is four times what the buffer is set to
    // hold.
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
    // Fill until the peer, which does not read, holds all it can: then room stops coming
    // back. Until then each would-block is followed by exactly one notification.
    size_t taken = 0;
    // The 200 rounds are only a cap. The assertion after the loop tells running out of rounds from
    // the wanted exit, where no room came back.
    for (int round = 0; round < 200; ++round) {
        // Clearing before the fill leaves the list with only what this round's would-block brings,
        // not the FD_WRITE of an earlier round.
        ForgetNotifications();
        taken += FillSendBuffer(s);
        PumpFor(100ms);
        // Leaving here means that the last would-block has not been answered yet. The FD_WRITE
        // awaited at the end of the test is that answer.
        if (Events(s).empty()) break;
        ASSERT_EQ(Events(s), (std::vector<WORD>{FD_WRITE}));
    }
    ASSERT_TRUE(Events(s).empty());

    // The peer has read nothing so far, so the total over all rounds is what it must receive.
    // Reading it makes room again and shows that no byte was lost.
    EXPECT_EQ(peer.Receive(taken, 10s).size(), taken);
    ASSERT_TRUE(PumpUntil([&] { return !Events(s).empty(); }));
    PumpFor();
    EXPECT_EQ(Events(s), (std::vector<WORD>{FD_WRITE}));
    closesocket(s);
}

TEST_F(AsyncSelectTest, AListenerReportsEachWaitingConnectionAndTheAcceptedInheritItsSelection) {
    const SOCKET listener = SelectedSocket();
    // Port 0 lets the system choose. getsockname then overwrites address with the chosen port, and
    // both connects below use it.
    sockaddr_in address = Loopback(0);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(listen(listener, 5), 0);

    const SOCKET first = SelectedSocket();
    const SOCKET second = SelectedSocket();
    connect(first, reinterpret_cast<sockaddr*>(&address), sizeof address);
    connect(second, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Both clients get FD_CONNECT and FD_WRITE before any accept, since connections complete in
    // the listener's queue. The listener still reports only one FD_ACCEPT for the two.
    ASSERT_TRUE(PumpUntil([&] { return Events(first).size() == 2 && Events(second).size() == 2; }));
    PumpFor();
    EXPECT_EQ(Events(listener), (std::vector<WORD>{FD_ACCEPT}));

    const SOCKET accepted = accept(listener, nullptr, nullptr);
    ASSERT_NE(accepted, INVALID_SOCKET);
    // The second connection is still waiting: accept re-enables the notification.
    ASSERT_TRUE(PumpUntil([&] { return Events(listener).size() == 2; }));
    // The accepted socket has the listener's selection, so it hears of its room to write.
    ASSERT_TRUE(PumpUntil([&] { return !Events(accepted).empty(); }));
    EXPECT_EQ(Events(accepted), (std::vector<WORD>{FD_WRITE}));
    // Zero asks for blocking mode, which Windows refuses with WSAEINVAL while a selection is in
    // force.
    u_long blocking = 0;
    EXPECT_EQ(ioctlsocket(accepted, FIONBIO, &blocking), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    send(first, "hi", 2, 0);
    ASSERT_TRUE(PumpUntil([&] { return Events(accepted).size() == 2; }));
    EXPECT_EQ(Events(accepted).back(), FD_READ);
    for (SOCKET s : {accepted, first, second, listener}) closesocket(s);
}

TEST_F(AsyncSelectTest, SelectingAgainReportsWhatHoldsAndZeroStopsTheNotifications) {
    TcpPeer peer;
    const SOCKET s = ConnectedTo(peer);
    peer.Send("waiting");
    ASSERT_TRUE(PumpUntil([&] { return Events(s).size() == 1; }));

    // Selecting again reports the conditions that hold at that moment: unread data and room to
    // write. With the FD_READ from before that makes three; FD_CLOSE does not hold, so it is not
    // among them.
    ASSERT_EQ(WSAAsyncSelect(s, window, kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE), 0);
    ASSERT_TRUE(PumpUntil([&] { return Events(s).size() == 3; }));
    PumpFor();
    EXPECT_EQ(Events(s), (std::vector<WORD>{FD_READ, FD_READ, FD_WRITE}));

    // An event mask of zero ends the selection. The log is cleared after this call, so anything
    // found in it later was delivered after the stop.
    ASSERT_EQ(WSAAsyncSelect(s, window, 0, 0), 0);
    ForgetNotifications();
    peer.Send("more");
    peer.Close();
    // No notification can announce the data now, so the test asks for the count itself: 7 bytes of
    // "waiting" and 4 of "more" make 11.
    ASSERT_TRUE(PumpUntil([&] {
        u_long waiting = 0;
        return ioctlsocket(s, FIONREAD, &waiting) == 0 && waiting == 11;
    }));
    char buffer[32];
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 11);
    PumpFor();
    EXPECT_TRUE(Notifications(s).empty());
    // The socket stays non-blocking.
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 0);
    closesocket(s);
}

TEST_F(AsyncSelectTest, NotificationsAlreadyPostedStayQueuedAfterClosing) {
    TcpPeer peer;
    const SOCKET s = ConnectedTo(peer);
    peer.Send("data");
    // Let the read be posted without dispatching it.
    MSG msg;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // PM_NOREMOVE only looks, so the message is still in the queue when the socket is closed.
    // RunUntilIdle lets the loop do the work that posts it, and the deadline keeps a missing one
    // from hanging the test.
    while (!PeekMessageW(&msg, window, kSocketMessage, kSocketMessage, PM_NOREMOVE)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        RunLoop::Current().RunUntilIdle();
    }
    ASSERT_EQ(closesocket(s), 0);
    PumpFor();
    // The handle is only a value to compare here; the socket behind it is closed.
    EXPECT_EQ(Notifications(s), (std::vector<Notification>{{s, FD_READ, 0}}));
}

TEST_F(AsyncSelectTest, UnselectedEventsAreNotPostedAndKeepNothingBusy) {
    TcpPeer peer;
    const SOCKET s = SelectedSocket(FD_CONNECT | FD_CLOSE);
    const sockaddr_in address = Loopback(peer.port());
    connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // This test connects by itself, so the peer must take the connection before it can send or
    // close.
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(PumpUntil([&] { return !Events(s).empty(); }));
    peer.Send("unread");
    peer.Close();
    PumpFor();
    // The data not read keeps the close back, as on Windows; no read is posted.
    EXPECT_EQ(Events(s), (std::vector<WORD>{FD_CONNECT}));
    char buffer[16];
    // Reading the 6 bytes of "unread" removes what held the close back, so FD_CLOSE follows as the
    // second event.
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 6);
    ASSERT_TRUE(PumpUntil([&] { return Events(s).size() == 2; }));
    EXPECT_EQ(Events(s).back(), FD_CLOSE);
    closesocket(s);
}

}  // namespace
}  // namespace lumeno::win32::testing
