/*
 * Drives DevToolsConnection, and DevToolsSession on top of it, against a FakePeer at the other end
 * of a socketpair. No event loop runs: a test makes calls, has the peer write replies or events,
 * and the fixture then calls OnReadable itself, so handlers run before Deliver returns. Time
 * stands on a virtual clock, and a call times out only when a test advances that clock and calls
 * ExpireOverdueCalls. The tests pin down how replies find their call by id, how events find their
 * handler by session, and that a pending call is answered exactly once, whether by a reply, a
 * timeout or a close.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cef/chromium/DevToolsConnection.h"
#include "cef/chromium/DevToolsSession.h"
#include "platform/cef/chromium/FakePeer.h"
#include "win32/base/Clock.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace lumeno::cef::chromium {
namespace {

using testing::FakePeer;
using win32::Clock;

class ConnectionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A socketpair end carries both directions, so the same descriptor serves as the reading
        // and the writing side. The connection owns it from here on.
        int fd = peer_.TakeOurs();
        connection_ = std::make_unique<DevToolsConnection>(fd, fd);
        connection_->SetClosedHandler([this] { ++closedCalls_; });
        connection_->SetExpiryHandler([this](win32::TimeMs due) { expiries_.push_back(due); });
    }
    // The handlers capture the fixture, and closedCalls_ and expiries_ are declared after
    // connection_, so members would be destroyed before it. Resetting here ends the connection
    // while all of them still exist.
    void TearDown() override { connection_.reset(); }

    // Peer sends, then the connection reads.
    void Deliver(const Json& message) {
        peer_.Send(message);
        connection_->OnReadable();
    }
    void DeliverRaw(const std::string& bytes) {
        peer_.SendRaw(bytes);
        connection_->OnReadable();
    }

    // The reply handler keeps a reference to out, so the optional must outlive the pending call. A
    // second reply for the same call fails the test through the check inside the handler.
    std::uint64_t CallRecording(const std::string& method, std::optional<DevToolsReply>& out,
                                win32::TimeMs timeout = DevToolsConnection::kDefaultTimeoutMs,
                                const std::string& session = "") {
        return connection_->Call(method, Json::object(), session,
                                 [&out](const DevToolsReply& r) {
                                     EXPECT_FALSE(out.has_value()) << "reply handler ran twice";
                                     out = r;
                                 },
                                 timeout);
    }

    // Virtual time starts at 1000, so every due time below is 1000 plus the call's limit. Being
    // the first member, the clock is in place before the connection exists and outlasts it.
    win32::ScopedVirtualClock clock_{1000};
    FakePeer peer_;
    std::unique_ptr<DevToolsConnection> connection_;
    int closedCalls_ = 0;
    std::vector<win32::TimeMs> expiries_;
};

TEST_F(ConnectionFixture, CallsCarryIdsMethodParamsAndSession) {
    connection_->Call("Page.navigate", {{"url", "http://127.0.0.1/"}}, "S1", {});
    connection_->Call("Browser.getVersion", Json::object(), "", {});
    // Received takes the messages out of the peer's buffer, so a later call returns only what was
    // sent since.
    auto sent = peer_.Received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["method"], "Page.navigate");
    EXPECT_EQ(sent[0]["params"]["url"], "http://127.0.0.1/");
    EXPECT_EQ(sent[0]["sessionId"], "S1");
    // An empty session means the browser itself: the key is left out, not sent as an empty string.
    EXPECT_FALSE(sent[1].contains("sessionId"));
    EXPECT_NE(sent[0]["id"], sent[1]["id"]);
}

TEST_F(ConnectionFixture, RepliesReachTheirOwnCallInAnyOrder) {
    std::optional<DevToolsReply> first, second;
    auto id1 = CallRecording("A.a", first);
    auto id2 = CallRecording("B.b", second);
    // The second call is answered first. Matching by arrival order would hand this error to the
    // first call.
    Deliver({{"id", id2}, {"error", {{"code", -32000}, {"message", "No target"}}}});
    Deliver({{"id", id1}, {"result", {{"value", 7}}}});
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->ok);
    EXPECT_EQ(first->result["value"], 7);
    EXPECT_FALSE(second->ok);
    EXPECT_EQ(second->error, "No target");
    EXPECT_EQ(connection_->PendingCalls(), 0u);
}

TEST_F(ConnectionFixture, EventsAreRoutedBySession) {
    std::vector<std::string> browserEvents, pageEvents;
    connection_->SetEventHandler("", [&](const std::string& m, const Json&) {
        browserEvents.push_back(m);
    });
    connection_->SetEventHandler("S1", [&](const std::string& m, const Json& p) {
        // Json::value throws on anything but an object, so this handler relies on getting an
        // object even when the message has no params. Page.z then yields "Page.z:" with the
        // default empty text.
        pageEvents.push_back(m + ":" + p.value("t", ""));
    });
    Deliver({{"method", "Target.targetCreated"}, {"params", Json::object()}});
    Deliver({{"method", "Page.x"}, {"params", {{"t", "1"}}}, {"sessionId", "S1"}});
    // No handler is set for this session. The event must vanish and not fall back to the browser
    // handler.
    Deliver({{"method", "Page.y"}, {"params", Json::object()}, {"sessionId", "unknown"}});
    Deliver({{"method", "Page.z"}, {"sessionId", "S1"}});  // no params: an empty object
    EXPECT_EQ(browserEvents, std::vector<std::string>{"Target.targetCreated"});
    EXPECT_EQ(pageEvents, (std::vector<std::string>{"Page.x:1", "Page.z:"}));
}

TEST_F(ConnectionFixture, CallsFailWhenTheirTimeLimitPasses) {
    std::optional<DevToolsReply> slow, quick;
    auto slowId = CallRecording("Slow.call", slow, 500);
    CallRecording("Quick.call", quick, 100);
    // The expiry handler gets absolute due times in the order of the calls: 1000 + 500, then 1000
    // + 100. NextDeadline gives the earliest of them, 1100, although that call was made last.
    EXPECT_EQ(expiries_, (std::vector<win32::TimeMs>{1500, 1100}));
    EXPECT_EQ(connection_->NextDeadline(), 1100);

    // At 1099 the quick call still has one millisecond left. At 1100 it is overdue, so a call
    // expires at its due time and not one tick after.
    Clock::AdvanceVirtual(99);
    connection_->ExpireOverdueCalls();
    EXPECT_FALSE(quick.has_value());
    Clock::AdvanceVirtual(1);
    connection_->ExpireOverdueCalls();
    ASSERT_TRUE(quick.has_value());
    EXPECT_EQ(quick->error, DevToolsConnection::kTimedOut);
    EXPECT_FALSE(slow.has_value());
    EXPECT_EQ(connection_->NextDeadline(), 1500);

    Clock::AdvanceVirtual(400);
    connection_->ExpireOverdueCalls();
    ASSERT_TRUE(slow.has_value());
    EXPECT_EQ(slow->error, DevToolsConnection::kTimedOut);
    // The handler of the slow call has already run with kTimedOut, and a second run would fail in
    // CallRecording. With nothing pending, NextDeadline is -1.
    Deliver({{"id", slowId}, {"result", Json::object()}});  // too late: ignored
    EXPECT_EQ(connection_->NextDeadline(), -1);
}

TEST_F(ConnectionFixture, PipeClosingFailsEveryPendingCallThenReportsClose) {
    std::optional<DevToolsReply> a, b;
    CallRecording("A.a", a);
    CallRecording("B.b", b, 100, "S1");
    // Takes the place of the fixture's handler, so it has to count the close itself.
    connection_->SetClosedHandler([&] {
        ++closedCalls_;
        EXPECT_TRUE(a && b) << "pending calls fail before the close is reported";
    });
    peer_.ClosePeer();
    // The closed peer shows up as end of stream on this read. The clock has not moved, so the 100
    // ms limit of the second call plays no part in its failure.
    connection_->OnReadable();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->error, DevToolsConnection::kClosed);
    EXPECT_EQ(b->error, DevToolsConnection::kClosed);
    EXPECT_EQ(closedCalls_, 1);
    EXPECT_TRUE(connection_->IsClosed());

    std::optional<DevToolsReply> late;
    // On a closed connection Call returns 0 and drops the reply handler without running it. The id
    // is the caller's only sign that no answer will come.
    EXPECT_EQ(CallRecording("C.c", late), 0u);
    EXPECT_FALSE(late.has_value());
}

TEST_F(ConnectionFixture, CloseFailsPendingCallsWithoutReportingAFailure) {
    std::optional<DevToolsReply> a;
    CallRecording("A.a", a);
    // A close asked for by the owner still answers the pending calls with kClosed, but the closed
    // handler is kept for losses the owner did not cause.
    connection_->Close();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->error, DevToolsConnection::kClosed);
    EXPECT_EQ(closedCalls_, 0);
}

TEST_F(ConnectionFixture, MalformedMessagesAreDroppedAndTheConnectionGoesOn) {
    std::optional<DevToolsReply> call;
    auto id = CallRecording("A.a", call);
    std::vector<std::string> events;
    connection_->SetEventHandler("", [&](const std::string& m, const Json&) {
        events.push_back(m);
    });
    // Covers text that is no JSON, JSON that is no object, ids that are a string, negative,
    // fractional or unknown, fields of the wrong type, a message cut short, invalid UTF-8, nesting
    // 10000 deep, and an empty message. None may answer the pending call, raise an event or close
    // the connection.
    const std::vector<std::string> junk = {
        "not json",
        "[1,2,3]",
        "42",
        "{\"id\":\"1\",\"result\":{}}",
        "{\"id\":-1,\"result\":{}}",
        "{\"id\":1.5,\"result\":{}}",
        "{\"method\":5}",
        "{\"method\":\"E.e\",\"sessionId\":7}",
        "{\"method\":\"E.e\",\"params\":[1]",
        "{\"id\":999,\"result\":{}}",
        "{\"method\":\"\xff\xfe\"}",
        std::string(10000, '[') + std::string(10000, ']'),
        "",
    };
    // The NUL that ends a message is added as a counted string, because appending the literal "\0"
    // would add nothing.
    for (const std::string& text : junk) DeliverRaw(text + std::string(1, '\0'));
    EXPECT_FALSE(call.has_value());
    EXPECT_TRUE(events.empty());

    Deliver({{"id", id}, {"result", {{"ok", true}}}});
    ASSERT_TRUE(call.has_value());
    EXPECT_TRUE(call->ok);
    EXPECT_EQ(closedCalls_, 0);
}

TEST_F(ConnectionFixture, ReplyWithoutResultOrErrorFailsTheCall) {
    std::optional<DevToolsReply> call;
    auto id = CallRecording("A.a", call);
    // A matching id is enough to end the call. Lacking a result it counts as failed, so the caller
    // is not left waiting for the timeout.
    Deliver({{"id", id}});
    ASSERT_TRUE(call.has_value());
    EXPECT_FALSE(call->ok);
}

TEST_F(ConnectionFixture, HandlersMayCallAndClose) {
    std::optional<DevToolsReply> chained, failed;
    // Makes a new call while the connection is still handling the reply to the first, so the table
    // of pending calls changes under the dispatch.
    auto id = connection_->Call("First.call", Json::object(), "", [&](const DevToolsReply&) {
        CallRecording("Second.call", chained);
    });
    Deliver({{"id", id}, {"result", Json::object()}});
    auto sent = peer_.Received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["method"], "Second.call");

    CallRecording("Third.call", failed);
    connection_->SetEventHandler("", [&](const std::string&, const Json&) {
        connection_->Close();
    });
    // Both messages arrive in one read: 16 bytes and a NUL, then 20 bytes and a NUL, 38 in all.
    // The length is given because the text holds NULs. The event handler closes the connection on
    // the first message, and the chained call must end with kClosed, not with anything from the
    // message behind it.
    DeliverRaw(std::string("{\"method\":\"E.a\"}\0{\"id\":1,\"result\":{}}\0", 38));
    ASSERT_TRUE(chained && failed);
    EXPECT_EQ(chained->error, DevToolsConnection::kClosed);
}

TEST_F(ConnectionFixture, SessionCallsAndEventsStayInTheirSession) {
    DevToolsSession session(*connection_, "S9", "T9");
    std::vector<std::string> events;
    session.SetEventHandler([&](const std::string& m, const Json&) { events.push_back(m); });
    std::optional<DevToolsReply> reply;
    auto id = session.Call("Runtime.evaluate", {{"expression", "1"}},
                           [&](const DevToolsReply& r) { reply = r; });
    auto sent = peer_.Received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["sessionId"], "S9");
    Deliver({{"id", id}, {"result", Json::object()}, {"sessionId", "S9"}});
    Deliver({{"method", "Page.a"}, {"sessionId", "S9"}});
    Deliver({{"method", "Page.b"}, {"sessionId", "S8"}});
    EXPECT_TRUE(reply && reply->ok);
    EXPECT_EQ(events, std::vector<std::string>{"Page.a"});

    // After Detach the session hears no more events, and its Call returns 0 without writing
    // anything, though the connection itself stays open.
    session.Detach();
    Deliver({{"method", "Page.c"}, {"sessionId", "S9"}});
    EXPECT_EQ(session.Call("Page.reload", Json::object()), 0u);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(peer_.Received().empty());
}

}  // namespace
}  // namespace lumeno::cef::chromium
