// WSAAsyncGetHostByName and WSACancelAsyncRequest: lookups that never block the thread,
// their completions, errors and cancellation, against the hosts file and a DNS server of
// the test's own; and the hostent the caller's buffer receives.
#include <cstring>

#include "WinSockTestSupport.h"
#include "win32/ws2_32/HostEntryLayout.h"
#include "win32/ws2_32/HostLookup.h"

namespace lumeno::win32::testing {
namespace {

using ws2_32::HostAddresses;
using ws2_32::HostLookup;

// A completion message taken apart: wParam carries the request handle, lParam the buffer length
// and the error. With WSAENOBUFS the length is the size that would have been enough.
struct Completion {
    HANDLE request;
    WORD length;
    WORD error;
};

class HostLookupTest : public WinSockTest {
protected:
    // The resolver is set on the class, not on an object, so without this a later test would still
    // ask the server of a DnsResponder that is gone.
    void TearDown() override {
        HostLookup::UseResolver(std::nullopt);
        WinSockTest::TearDown();
    }

    // Read from the message log afresh on each call, in the order of arrival, skipping messages
    // other than kLookupMessage. Clearing the log therefore clears the completions too.
    std::vector<Completion> Completions() const {
        std::vector<Completion> found;
        for (const Logged& l : log) {
            if (l.message != kLookupMessage) continue;
            found.push_back({reinterpret_cast<HANDLE>(l.wParam), WSAGETASYNCBUFLEN(l.lParam),
                             WSAGETASYNCERROR(l.lParam)});
        }
        return found;
    }
    // Starts a lookup and waits for its one completion.
    std::optional<Completion> Lookup(const char* name, char* buffer, int length) {
        HANDLE request = WSAAsyncGetHostByName(window, kLookupMessage, name, buffer, length);
        EXPECT_NE(request, nullptr);
        // Any completion ends this wait, so the log must hold none from an earlier lookup; callers
        // that look up twice clear it in between.
        if (!PumpUntil([&] { return !Completions().empty(); })) return std::nullopt;
        // Time for a wrong second completion to arrive before the count is checked.
        PumpFor(50ms);
        EXPECT_EQ(Completions().size(), 1u);
        EXPECT_EQ(Completions().front().request, request);
        return Completions().front();
    }
    // The address bytes are in network order, so index 0 is the first number of the dotted form.
    // They are read as unsigned because a signed char would print 200 as -56.
    static std::string Address(const hostent* entry, int index) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(entry->h_addr_list[index]);
        return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
               std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
    }

    // Aligned for the pointers of a hostent, which is read in place. The entry below is only a
    // view of these bytes and means something only after a lookup has succeeded.
    alignas(8) char buffer[MAXGETHOSTSTRUCT] = {};
    const hostent* entry = reinterpret_cast<const hostent*>(buffer);
};

TEST_F(HostLookupTest, NamesFromTheHostsFileAndDottedAddressesAnswerThemselves) {
    struct Case {
        const char* name;
        const char* address;
    };
    for (const Case& c : {Case{"localhost", "127.0.0.1"}, Case{"10.1.2.3", "10.1.2.3"}}) {
        SCOPED_TRACE(c.name);
        ForgetNotifications();
        const auto done = Lookup(c.name, buffer, sizeof buffer);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->error, 0);
        EXPECT_EQ(entry->h_addrtype, AF_INET);
        EXPECT_EQ(entry->h_length, 4);
        EXPECT_STREQ(entry->h_name, c.name);
        ASSERT_NE(entry->h_addr_list[0], nullptr);
        EXPECT_EQ(Address(entry, 0), c.address);
        // Everything the entry points to lies in the caller's buffer.
        EXPECT_GE(entry->h_name, buffer);
        // The completion's length bounds the part of the buffer in use, so the name must start
        // before that point.
        EXPECT_LT(entry->h_name, buffer + done->length);
        EXPECT_LE(done->length, sizeof buffer);
    }
}

TEST_F(HostLookupTest, AsksTheDnsServerWithoutBlockingTheThread) {
    DnsResponder dns;
    dns.Know("chat.lumeno.test", "127.0.0.42");
    HostLookup::UseResolver(HostLookup::Resolver{dns.server(), "b", 2000, 1});

    HANDLE request =
        WSAAsyncGetHostByName(window, kLookupMessage, "chat.lumeno.test", buffer, sizeof buffer);
    ASSERT_NE(request, nullptr);
    // The call has returned while the query waits at the server, unanswered.
    ASSERT_TRUE(PumpUntil([&] { return dns.HasQuery(); }));
    // The query has reached the server but stays unanswered, so a completion in this time could
    // not have come from its reply.
    PumpFor(50ms);
    EXPECT_TRUE(Completions().empty());
    ASSERT_TRUE(dns.AnswerOne());
    ASSERT_TRUE(PumpUntil([&] { return !Completions().empty(); }));
    EXPECT_EQ(Completions().front().request, request);
    EXPECT_EQ(Completions().front().error, 0);
    EXPECT_EQ(Address(entry, 0), "127.0.0.42");
}

TEST_F(HostLookupTest, FailuresArriveAsTheCompletionsError) {
    // Both cases share this server, so each round ends by emptying its queue. A query left over,
    // perhaps a repeated one, would otherwise be taken for the next round's.
    DnsResponder dns;
    struct Case {
        const char* name;
        const char* lookups;
        bool answer;
        WORD error;
    };
    const Case cases[] = {
        {"unknown.lumeno.test", "fb", true, WSAHOST_NOT_FOUND},  // nowhere: the server says none
        {"silent.lumeno.test", "b", false, WSATRY_AGAIN},        // the server never answers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookups);
        ForgetNotifications();
        HostLookup::UseResolver(HostLookup::Resolver{dns.server(), c.lookups, 200, 1});
        HANDLE request = WSAAsyncGetHostByName(window, kLookupMessage, c.name, buffer, 1024);
        ASSERT_NE(request, nullptr);
        if (c.answer) {
            // HasQuery only looks, so the thread goes on pumping until the query is there and
            // AnswerOne finds it waiting. The name was never given to Know, so the reply says that
            // it does not exist.
            ASSERT_TRUE(PumpUntil([&] { return dns.HasQuery(); }) && dns.AnswerOne());
        }
        ASSERT_TRUE(PumpUntil([&] { return !Completions().empty(); }));
        EXPECT_EQ(Completions().front().error, c.error);
        while (dns.HasQuery()) dns.AnswerOne();
    }
}

TEST_F(HostLookupTest, ABufferTooSmallIsToldTheLengthNeeded) {
    // Too small for any answer: with 64-bit pointers the hostent structure alone takes 32 bytes.
    const auto tooSmall = Lookup("localhost", buffer, 16);
    ASSERT_TRUE(tooSmall);
    EXPECT_EQ(tooSmall->error, WSAENOBUFS);
    const int needed = tooSmall->length;
    EXPECT_GT(needed, 16);
    EXPECT_EQ(buffer[0], 0);  // nothing written

    // Without this, Lookup would find the first completion at once and return it in place of the
    // new one.
    ForgetNotifications();
    // Exactly the reported length must do, which catches a size that is one byte short.
    const auto exact = Lookup("localhost", buffer, needed);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->error, 0);
    EXPECT_STREQ(entry->h_name, "localhost");
}

TEST_F(HostLookupTest, ACancelledLookupPostsNothing) {
    DnsResponder dns;
    HostLookup::UseResolver(HostLookup::Resolver{dns.server(), "b", 2000, 1});
    HANDLE request =
        WSAAsyncGetHostByName(window, kLookupMessage, "chat.lumeno.test", buffer, sizeof buffer);
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return dns.HasQuery(); }));
    // Cancelled while its query is out. The server still answers afterwards, so the test covers a
    // reply that comes too late as well.
    EXPECT_EQ(WSACancelAsyncRequest(request), 0);
    dns.AnswerOne();
    PumpFor();
    EXPECT_TRUE(Completions().empty());

    // A request that is over, by cancelling here or by completing below, gives WSAEALREADY. A
    // handle that was never given out gives WSAEINVAL.
    EXPECT_EQ(WSACancelAsyncRequest(request), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEALREADY);
    const auto done = Lookup("localhost", buffer, sizeof buffer);
    ASSERT_TRUE(done);
    EXPECT_EQ(WSACancelAsyncRequest(done->request), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEALREADY);
    EXPECT_EQ(WSACancelAsyncRequest(reinterpret_cast<HANDLE>(UINT_PTR{1} << 40)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(HostLookupTest, ALookupNeedsANameAndABuffer) {
    // Missing arguments fail in the call itself, with a null handle and WSAEFAULT, so there is no
    // completion to wait for.
    EXPECT_EQ(WSAAsyncGetHostByName(window, kLookupMessage, nullptr, buffer, 1024), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(WSAAsyncGetHostByName(window, kLookupMessage, "localhost", nullptr, 1024), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

TEST(HostEntryLayoutTest, WritesTheEntryOnlyWhenItFits) {
    const HostAddresses host{
        "chat.lumeno.test", {"chat", "alerts"}, {{127, 0, 0, 1}, {10, 0, 0, 7}}};
    // A null area of size 0 only measures. With 64-bit pointers the sum is 32 for the structure,
    // 24 for two aliases and their null, 24 for two addresses and theirs, 8 address bytes and 29
    // for the strings with their terminators: 117.
    const int needed = ws2_32::WriteHostEntry(host, nullptr, 0);
    // The structure, two pointer arrays with their ends, two addresses and the strings.
    EXPECT_EQ(needed, static_cast<int>(sizeof(hostent) + 3 * sizeof(char*) + 3 * sizeof(char*) + 8 +
                                       17 + 5 + 7));
    alignas(8) char area[256];
    // A pattern other than zero shows whether a byte was written, even if the value written was
    // zero.
    std::memset(area, 0x55, sizeof area);
    // One byte short: the full length is still returned, and the first byte must keep its pattern.
    EXPECT_EQ(ws2_32::WriteHostEntry(host, area, needed - 1), needed);
    EXPECT_EQ(static_cast<unsigned char>(area[0]), 0x55);

    ASSERT_EQ(ws2_32::WriteHostEntry(host, area, needed), needed);
    const auto* written = reinterpret_cast<const hostent*>(area);
    EXPECT_STREQ(written->h_name, "chat.lumeno.test");
    EXPECT_STREQ(written->h_aliases[0], "chat");
    EXPECT_STREQ(written->h_aliases[1], "alerts");
    EXPECT_EQ(written->h_aliases[2], nullptr);
    EXPECT_EQ(std::memcmp(written->h_addr_list[1], "\x0A\x00\x00\x07", 4), 0);
    EXPECT_EQ(written->h_addr_list[2], nullptr);
    // The byte just past the reported length must be untouched, so the entry takes no more than it
    // says.
    EXPECT_EQ(static_cast<unsigned char>(area[needed]), 0x55);
}

}  // namespace
}  // namespace lumeno::win32::testing
