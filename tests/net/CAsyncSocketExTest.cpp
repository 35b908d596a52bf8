// The event-driven socket layer: creation, connecting by address and by name, the
// handlers its notifications reach, stale notifications, the socket table of a thread's
// helper window, and one helper window per thread.
#include <algorithm>
#include <memory>
#include <thread>

#include "NetTestSupport.h"
#include "net/CAsyncSocketEx.h"
#include "net/CAsyncSocketExHelperWindow.h"
#include "win32/ws2_32/HostLookup.h"

namespace lumeno::net::testing {
namespace {

using win32::testing::RefusingPort;
using win32::ws2_32::HostLookup;

// A socket that records which handlers were called, with their errors.
class RecordingSocket : public CAsyncSocketEx {
public:
    // The defaulted comparison lets a test compare a whole history at once, so an extra, missing
    // or out-of-order event fails it as surely as a wrong error code.
    struct Call {
        char handler;  // 'A'ccept, 'C'lose, co'N'nect, 'R'ead, 'W'rite
        int error;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    std::string received;
    // False leaves arriving data in the socket, for cases that count read events without consuming
    // anything.
    bool readOnEvent = true;

    size_t Count(char handler) const {
        return static_cast<size_t>(std::count_if(
            calls.begin(), calls.end(), [&](const Call& c) { return c.handler == handler; }));
    }
    // Gives null when the handler was never called. The pointer goes into `calls`, so the next
    // recorded event may invalidate it; use it before pumping again.
    const Call* Last(char handler) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->handler == handler) return &*it;
        }
        return nullptr;
    }

    void OnAcceptEvent(int error) override { calls.push_back({'A', error}); }
    void OnCloseEvent(int error) override { calls.push_back({'C', error}); }
    void OnConnectEvent(int error) override { calls.push_back({'N', error}); }
    // The event is recorded before the read, so it counts even when Receive yields nothing. One
    // event takes at most 512 bytes; `received` gathers the pieces, and a zero or negative result
    // adds nothing to it.
    void OnReadEvent(int error) override {
        calls.push_back({'R', error});
        if (!readOnEvent) return;
        char buffer[512];
        const int n = Receive(buffer, sizeof buffer);
        if (n > 0) received.append(buffer, static_cast<size_t>(n));
    }
    void OnWriteEvent(int error) override { calls.push_back({'W', error}); }
};

// GoogleTest finds this by argument-dependent lookup and prints a failed comparison as, for
// example, N(0) instead of raw bytes.
void PrintTo(const RecordingSocket::Call& c, std::ostream* os) {
    *os << c.handler << '(' << c.error << ')';
}

class CAsyncSocketExTest : public NetTest {
protected:
    // The resolver setting is static and outlives a case, while the DnsResponder it points to is
    // local to one. Clearing it here keeps the next case from asking a server that is gone.
    void TearDown() override {
        HostLookup::UseResolver(std::nullopt);
        NetTest::TearDown();
    }
    // A socket's notifications are told apart by message number: the base plus its slot, so slot 1
    // listens on kFirstSocketMessage + 1. Without a slot the index is -1 and the number means
    // nothing, so it has to be taken while the socket is registered.
    UINT SocketMessage(const CAsyncSocketEx& s) const {
        return CAsyncSocketExHelperWindow::kFirstSocketMessage +
               static_cast<UINT>(s.GetSlotIndex());
    }
};

TEST_F(CAsyncSocketExTest, CreateRegistersSelectsEverythingAndBinds) {
    RecordingSocket s;
    EXPECT_EQ(s.GetHelperWindow(), nullptr);
    ASSERT_TRUE(s.Create());
    EXPECT_EQ(s.GetSlotIndex(), 0);
    HWND helper = s.GetHelperWindow();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(
        FindWindowW(CAsyncSocketExHelperWindow::kClassName, CAsyncSocketExHelperWindow::kClassName),
        helper);
    EXPECT_FALSE(IsWindowVisible(helper));
    sockaddr_in local{};
    int length = sizeof local;
    ASSERT_EQ(getsockname(s.GetSocketHandle(), reinterpret_cast<sockaddr*>(&local), &length), 0);
    // Create was given no port or address, so the system picks a free port on all interfaces; a
    // port of zero would mean the socket was never bound.
    EXPECT_NE(local.sin_port, 0);
    EXPECT_EQ(local.sin_addr.s_addr, htonl(INADDR_ANY));

    EXPECT_FALSE(s.Create());
    EXPECT_EQ(WSAGetLastError(), WSAEALREADY);
    // Text that is not a dotted address is refused before the socket sees it.
    EXPECT_FALSE(s.Bind(0, u"localhost"));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(CAsyncSocketExTest, ConnectsToADottedAddressOrANameAndHearsTheOutcome) {
    for (const char16_t* host : {u"127.0.0.1", u"localhost"}) {
        SCOPED_TRACE(std::string(host, host + std::char_traits<char16_t>::length(host)));
        TcpPeer peer;
        RecordingSocket s;
        ASSERT_TRUE(s.Create());
        const BOOL started = s.Connect(host, peer.port());
        // The first letter picks out "localhost". TRUE together with WSAEWOULDBLOCK means that the
        // attempt is under way, not that it has succeeded. The dotted address's immediate result
        // is left unchecked; both hosts must reach the same events below.
        if (host[0] == u'l') {
            // A name is looked up first; the connection goes on in the background.
            EXPECT_TRUE(started);
            EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        }
        // Accept waits just a millisecond per round, so this thread keeps dispatching the socket's
        // messages between tries.
        ASSERT_TRUE(PumpUntil([&] { return peer.Accept(1ms); }));
        ASSERT_TRUE(PumpUntil([&] { return s.Count('W') == 1; }));
        // The connect event has to come first and the write event after it, once each, with no
        // read event before the peer has sent anything.
        EXPECT_EQ(s.calls, (std::vector<RecordingSocket::Call>{{'N', 0}, {'W', 0}}));

        peer.Send("hello");
        ASSERT_TRUE(PumpUntil([&] { return s.received == "hello"; }));
        EXPECT_EQ(s.Send("back", 4), 4);
        EXPECT_EQ(peer.Receive(4), "back");
        peer.Close();
        ASSERT_TRUE(PumpUntil([&] { return s.Count('C') == 1; }));
        EXPECT_EQ(*s.Last('C'), (RecordingSocket::Call{'C', 0}));
    }
}

// Three different points of failure have to look the same to the owner of a socket: a single
// connect event carrying the error. The resolver is pointed at a local responder, so no outside
// name server is involved.
TEST_F(CAsyncSocketExTest, FailuresOfTheLookupOrTheConnectReachOnConnectEvent) {
    DnsResponder dns;
    dns.Know("nowhere.lumeno.test", "0.0.0.0");
    HostLookup::UseResolver(HostLookup::Resolver{dns.server(), "b", 2000, 1});
    struct Case {
        const char16_t* host;
        std::uint16_t port;
        int error;
    };
    const Case cases[] = {
        {u"unknown.lumeno.test", 8087, WSAHOST_NOT_FOUND},  // the lookup fails
        {u"nowhere.lumeno.test", 8087, WSAEADDRNOTAVAIL},   // its address fails at once
        {u"127.0.0.1", RefusingPort(), WSAECONNREFUSED},    // the connection is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        RecordingSocket s;
        ASSERT_TRUE(s.Create());
        // The return value is ignored because it may differ with the point of failure; the handler
        // is what counts here.
        s.Connect(c.host, c.port);
        // The responder is served from inside the condition because the test's own thread both
        // answers queries and pumps messages. The dotted address asks nothing, so the inner loop
        // does not run for it.
        ASSERT_TRUE(PumpUntil([&] {
            while (dns.HasQuery()) dns.AnswerOne();
            return !s.calls.empty();
        }));
        // The extra time gives a second event the chance to show up, so the comparison proves that
        // nothing follows the failure.
        PumpFor(50ms);
        EXPECT_EQ(s.calls, (std::vector<RecordingSocket::Call>{{'N', c.error}}));
    }
}

TEST_F(CAsyncSocketExTest, CloseDuringALookupCancelsIt) {
    DnsResponder dns;
    dns.Know("chat.lumeno.test", "127.0.0.1");
    HostLookup::UseResolver(HostLookup::Resolver{dns.server(), "b", 2000, 1});
    TcpPeer peer;
    RecordingSocket s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect(u"chat.lumeno.test", peer.port()));
    // Waiting for the query to arrive makes sure the lookup is really in flight when Close is
    // called. The answer is then sent after it, with a valid address and a listening peer, so only
    // the cancellation can keep the connection from being made.
    ASSERT_TRUE(PumpUntil([&] { return dns.HasQuery(); }));
    s.Close();
    dns.AnswerOne();
    PumpFor(200ms);
    EXPECT_TRUE(s.calls.empty());
    EXPECT_FALSE(peer.Accept(0ms));
}

TEST_F(CAsyncSocketExTest, ReadWithNothingWaitingAndNoErrorCallsNothing) {
    TcpPeer peer;
    RecordingSocket s;
    s.readOnEvent = false;
    ASSERT_TRUE(s.Create());
    s.Connect(u"127.0.0.1", peer.port());
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(PumpUntil([&] { return s.Count('W') == 1; }));
    HWND helper = s.GetHelperWindow();
    const WPARAM handle = s.GetSocketHandle();
    // This has the form of a WSAAsyncSelect notification: handle in wParam, event and error in
    // lParam. SendMessageW returns after the window procedure has run, so the count can be checked
    // at once. With no bytes waiting and no error the event is dropped; with an error, as next, it
    // is passed on.
    SendMessageW(helper, SocketMessage(s), handle, WSAMAKESELECTREPLY(FD_READ, 0));
    EXPECT_EQ(s.Count('R'), 0u);
    SendMessageW(helper, SocketMessage(s), handle, WSAMAKESELECTREPLY(FD_READ, WSAENETDOWN));
    EXPECT_EQ(*s.Last('R'), (RecordingSocket::Call{'R', WSAENETDOWN}));
    peer.Send("x");
    // The forged network error was the first recorded read, so the real byte makes it two.
    ASSERT_TRUE(PumpUntil([&] { return s.Count('R') == 2; }));
    EXPECT_EQ(*s.Last('R'), (RecordingSocket::Call{'R', 0}));
}

TEST_F(CAsyncSocketExTest, StaleNotificationsAreDropped) {
    RecordingSocket closed;
    ASSERT_TRUE(closed.Create());
    // Handle and message number are taken before Close, which empties the slot. `closed` itself
    // stays alive, keeping the helper window and its turn, so `s` gets the following slot and the
    // old one remains empty.
    const SOCKET oldHandle = closed.GetSocketHandle();
    const UINT oldMessage = SocketMessage(closed);
    closed.Close();
    RecordingSocket s;
    ASSERT_TRUE(s.Create());
    HWND helper = s.GetHelperWindow();
    struct Case {
        const char* name;
        UINT message;
        WPARAM handle;
        size_t calls;
    };
    // Both the slot and the handle must match for a handler to run. The last case is the control:
    // the same message with the right pair is delivered, so the zeros above it are not due to a
    // broken send. Slot 600 is out of range because a table with so few sockets has 512 places.
    const Case cases[] = {
        {"the slot is empty", oldMessage, oldHandle, 0},
        {"no socket", SocketMessage(s), INVALID_SOCKET, 0},
        {"another socket's handle", SocketMessage(s), oldHandle, 0},
        {"out of the table", CAsyncSocketExHelperWindow::kFirstSocketMessage + 600,
         s.GetSocketHandle(), 0},
        {"the slot's socket", SocketMessage(s), s.GetSocketHandle(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.calls.clear();
        SendMessageW(helper, c.message, c.handle, WSAMAKESELECTREPLY(FD_WRITE, 0));
        EXPECT_EQ(s.calls.size(), c.calls);
    }
    // A socket in the old slot again, with a new handle: the old handle still finds nothing.
    EXPECT_NE(s.GetSocketHandle(), oldHandle);
}

TEST_F(CAsyncSocketExTest, TheTableGrowsBeforeItFillsAndHandsSlotsOutInTurn) {
    CAsyncSocketExHelperWindow helper;
    ASSERT_NE(helper.GetHwnd(), nullptr);
    EXPECT_EQ(helper.Capacity(), 0);
    std::vector<std::unique_ptr<CAsyncSocketEx>> sockets;
    // Yields the new slot, or -1 when refused. The sockets are held by pointer, so their addresses
    // stay the same when the vector grows. A refused socket stays in the vector too.
    auto registerOne = [&] {
        sockets.push_back(std::make_unique<CAsyncSocketEx>());
        return helper.RegisterSocket(*sockets.back()) ? sockets.back()->GetSlotIndex() : -1;
    };
    // With 502 of 512 slots taken, 10 are still free and the table has not grown yet; the next
    // registration doubles it.
    for (int i = 0; i < 502; ++i) ASSERT_EQ(registerOne(), i);
    EXPECT_EQ(helper.Capacity(), 512);
    // The 503rd would leave no more than 10 free.
    EXPECT_EQ(registerOne(), 502);
    EXPECT_EQ(helper.Capacity(), 1024);
    EXPECT_EQ(helper.OccupiedSlots(), 503);

    // A freed slot is taken only when the turn comes round to it again.
    helper.UnregisterSocket(*sockets[3]);
    EXPECT_EQ(sockets[3]->GetSlotIndex(), -1);
    EXPECT_EQ(registerOne(), 503);
    EXPECT_TRUE(helper.RegisterSocket(*sockets.back()));  // registered already: stays
    EXPECT_EQ(sockets.back()->GetSlotIndex(), 503);

    // Fills the table until it has its largest size and one slot is left. Growth comes before the
    // turn reaches the end, so slot 3, freed above, is passed over all the way and is the one
    // remaining.
    while (helper.Capacity() < CAsyncSocketExHelperWindow::kMaxCapacity ||
           helper.OccupiedSlots() < CAsyncSocketExHelperWindow::kMaxCapacity - 1) {
        ASSERT_NE(registerOne(), -1);
    }
    // The turn wraps round to the one free slot, then the full table refuses.
    EXPECT_EQ(registerOne(), 3);
    EXPECT_EQ(helper.Capacity(), CAsyncSocketExHelperWindow::kMaxCapacity);
    EXPECT_EQ(registerOne(), -1);
    for (auto& socket : sockets) helper.UnregisterSocket(*socket);
}

TEST_F(CAsyncSocketExTest, EachThreadHasItsOwnHelperWindowWhileItsSocketsLive) {
    auto first = std::make_unique<CAsyncSocketEx>();
    ASSERT_TRUE(first->Create());
    HWND mine = first->GetHelperWindow();
    auto second = std::make_unique<CAsyncSocketEx>();
    ASSERT_TRUE(second->Create());
    EXPECT_EQ(second->GetHelperWindow(), mine);
    EXPECT_EQ(second->GetSlotIndex(), 1);

    HWND theirs = nullptr;
    bool theirsGoneAfterDestruction = false;
    bool theirsStayedAfterClose = false;
    // The thread only stores what it sees; the checks follow after join, which makes the values
    // safe to read here. The initial null and false values make the checks fail if Create fails.
    std::thread other([&] {
        auto socket = std::make_unique<CAsyncSocketEx>();
        if (!socket->Create()) return;
        theirs = socket->GetHelperWindow();
        socket->Close();
        // Asked on the thread itself, because Windows destroys a thread's windows when it ends;
        // after join the window would be gone in any case.
        theirsStayedAfterClose = IsWindow(theirs) != FALSE;
        socket.reset();
        theirsGoneAfterDestruction = IsWindow(theirs) == FALSE;
    });
    other.join();
    EXPECT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_TRUE(theirsStayedAfterClose);
    EXPECT_TRUE(theirsGoneAfterDestruction);

    // The window belongs to the sockets together: it survives the first one's destruction and goes
    // with the last.
    first.reset();
    EXPECT_TRUE(IsWindow(mine));
    second.reset();
    EXPECT_FALSE(IsWindow(mine));
}

TEST_F(CAsyncSocketExTest, AnAcceptedSocketHearsItsOwnEvents) {
    RecordingSocket listener;
    ASSERT_TRUE(listener.Create());
    // Create has already bound the socket to a free port, so it can listen straight away. The port
    // is read back below and converted from network order for the client.
    ASSERT_EQ(listen(listener.GetSocketHandle(), 5), 0);
    sockaddr_in address{};
    int length = sizeof address;
    getsockname(listener.GetSocketHandle(), reinterpret_cast<sockaddr*>(&address), &length);

    RecordingSocket client;
    ASSERT_TRUE(client.Create());
    client.Connect(u"127.0.0.1", ntohs(address.sin_port));
    ASSERT_TRUE(PumpUntil([&] { return listener.Count('A') == 1; }));

    // Never given to Create: Accept itself supplies the handle and registers it in a slot of its
    // own, so the write and read events below reach this object and not the listener.
    RecordingSocket accepted;
    ASSERT_TRUE(listener.Accept(accepted));
    EXPECT_NE(accepted.GetSlotIndex(), -1);
    EXPECT_NE(accepted.GetSlotIndex(), listener.GetSlotIndex());
    ASSERT_TRUE(PumpUntil([&] { return accepted.Count('W') == 1; }));
    client.Send("over", 4);
    ASSERT_TRUE(PumpUntil([&] { return accepted.received == "over"; }));
    // A socket that is open already takes no connection.
    EXPECT_FALSE(listener.Accept(client));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

}  // namespace
}  // namespace lumeno::net::testing
