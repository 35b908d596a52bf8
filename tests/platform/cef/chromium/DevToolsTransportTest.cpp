/*
 * Checks how DevToolsTransport turns a byte stream into messages ended by NUL, and messages back
 * into bytes, over two real pipes. The fixture writes to one pipe and calls OnReadable, or calls
 * Send and reads the other, so the test decides when each step happens. Callbacks record the
 * messages, the closes and the changes in write interest. The cases cover odd read boundaries, a
 * full pipe, messages over the size limit, a vanished peer and closing from inside a callback.
 */
#include "cef/chromium/DevToolsTransport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace lumeno::cef::chromium {
namespace {

// A transport reading from one pipe and writing to another; the test holds the far ends.
class TransportFixture : public ::testing::Test {
protected:
    void SetUp() override { Make(DevToolsTransport::kDefaultMaxMessageBytes); }
    // Tests also call this by hand to start afresh. It leaves the closed descriptor numbers in
    // place, so Make must follow before TearDown runs again.
    void TearDown() override {
        transport_.reset();
        if (peerWrite_ >= 0) close(peerWrite_);
        if (peerRead_ >= 0) close(peerRead_);
    }

    // The transport gets the reading end of toUs and the writing end of fromUs. The other two ends
    // stay with the test.
    void Make(std::size_t maxBytes) {
        int toUs[2];
        int fromUs[2];
        ASSERT_EQ(pipe(toUs), 0);
        ASSERT_EQ(pipe(fromUs), 0);
        peerWrite_ = toUs[1];
        peerRead_ = fromUs[0];
        // Lets PeerReadsAll stop when the pipe is empty instead of blocking for more.
        fcntl(peerRead_, F_SETFL, O_NONBLOCK);
        transport_ = std::make_unique<DevToolsTransport>(
            toUs[0], fromUs[1],
            DevToolsTransport::Callbacks{
                [this](std::string m) {
                    messages_.push_back(m);
                    if (closeOnMessage_) transport_->Close();
                },
                [this] { ++closedCalls_; },
                [this](bool want) { interest_.push_back(want); }},
            maxBytes);
    }

    // The far end blocks when the pipe is full and nothing reads before OnReadable, so bytes must
    // fit into an empty pipe in one go.
    void PeerWrites(const std::string& bytes) {
        ASSERT_EQ(write(peerWrite_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        transport_->OnReadable();
    }

    std::string PeerReadsAll() {
        std::string all;
        char chunk[65536];
        ssize_t got;
        while ((got = read(peerRead_, chunk, sizeof chunk)) > 0) all.append(chunk, got);
        return all;
    }

    std::unique_ptr<DevToolsTransport> transport_;
    int peerWrite_ = -1;
    int peerRead_ = -1;
    std::vector<std::string> messages_;
    std::vector<bool> interest_;
    int closedCalls_ = 0;
    bool closeOnMessage_ = false;
};

TEST_F(TransportFixture, MessagesAreCutAtNulWhateverTheReadBoundaries) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        std::vector<std::string> expected;
    };
    // The s suffix keeps the characters after an inner NUL, which a plain literal would lose. In
    // "split mid message" the reads bring {"ab, then cd"} NUL {, then } NUL, and the transport
    // must join them into {"abcd"} and {}.
    const std::vector<Case> cases = {
        {"one whole", {"{\"a\":1}\0"s}, {"{\"a\":1}"}},
        {"several in one read", {"{}\0[1]\0\"x\"\0"s}, {"{}", "[1]", "\"x\""}},
        {"split mid message", {"{\"ab", "cd\"}\0{"s, "}\0"s}, {"{\"abcd\"}", "{}"}},
        {"nul in its own read", {"{}", "\0"s}, {"{}"}},
        {"empty message", {"\0"s}, {""}},
        {"tail kept for later", {"{}\0{\"pa"s}, {"{}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new transport for each case, so that an unfinished tail cannot run into the next one.
        TearDown();
        messages_.clear();
        Make(DevToolsTransport::kDefaultMaxMessageBytes);
        for (const std::string& w : c.writes) PeerWrites(w);
        EXPECT_EQ(messages_, c.expected);
        EXPECT_FALSE(transport_->IsClosed());
    }
}

TEST_F(TransportFixture, ByteByByteDeliveryKeepsOrder) {
    std::string stream;
    for (int i = 0; i < 20; ++i) stream += "{\"n\":" + std::to_string(i) + "}" + '\0';
    for (char c : stream) PeerWrites(std::string(1, c));
    ASSERT_EQ(messages_.size(), 20u);
    EXPECT_EQ(messages_[19], "{\"n\":19}");
}

TEST_F(TransportFixture, SendFramesWithNulAndRefusesEmbeddedNul) {
    EXPECT_TRUE(transport_->Send("{\"id\":1}"));
    EXPECT_TRUE(transport_->Send("{\"id\":2}"));
    // The peer would take an inner NUL for the end of a message and see two. The refusal writes
    // nothing: the 18 bytes read below are the two accepted messages of 8 bytes, each with its
    // NUL.
    EXPECT_FALSE(transport_->Send(std::string("a\0b", 3)));
    EXPECT_EQ(PeerReadsAll(), std::string("{\"id\":1}\0{\"id\":2}\0", 18));
    EXPECT_TRUE(interest_.empty());  // everything fitted: no need to watch writability
}

TEST_F(TransportFixture, WritesThatDoNotFitWaitForWritability) {
    std::string big(1 << 20, 'x');  // far more than a pipe holds
    // True means accepted, not written: what the pipe cannot take stays queued until OnWritable.
    ASSERT_TRUE(transport_->Send(big));
    EXPECT_TRUE(transport_->WantsWrite());
    ASSERT_EQ(interest_, std::vector<bool>{true});

    std::string received;
    // Emptying the pipe and reporting it writable take turns until the message and its NUL,
    // 1048577 bytes, are through. The round limit turns a stall into a failed test instead of a
    // hang.
    for (int round = 0; round < 10000 && received.size() < big.size() + 1; ++round) {
        received += PeerReadsAll();
        transport_->OnWritable();
    }
    received += PeerReadsAll();
    EXPECT_EQ(received, big + std::string(1, '\0'));
    EXPECT_FALSE(transport_->WantsWrite());
    // Interest is reported only when it changes: once on, once off, however many partial writes
    // lie between.
    EXPECT_EQ(interest_, (std::vector<bool>{true, false}));
}

TEST_F(TransportFixture, RunawayMessageDropsTheConnection) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // With a limit of 100 bytes, 300 bytes without a NUL must not be buffered in the hope of an
    // end, and 200 bytes with one must not be delivered. The {} ahead of them in the same write
    // still arrives.
    const std::vector<Case> cases = {
        {"no nul in sight", std::string(300, 'x')},
        {"complete but too long", std::string(200, 'x') + std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        closedCalls_ = 0;
        messages_.clear();
        Make(100);
        PeerWrites(std::string("{}") + '\0' + c.bytes);
        EXPECT_EQ(messages_, std::vector<std::string>{"{}"});
        EXPECT_TRUE(transport_->IsClosed());
        EXPECT_EQ(closedCalls_, 1);
        EXPECT_FALSE(transport_->Send("{}"));
    }
}

TEST_F(TransportFixture, PeerGoneIsReportedOnceOnReadAndOnWrite) {
    close(peerWrite_);
    peerWrite_ = -1;
    transport_->OnReadable();
    EXPECT_TRUE(transport_->IsClosed());
    EXPECT_EQ(closedCalls_, 1);
    // Another readable signal after the close must not report it again.
    transport_->OnReadable();
    EXPECT_EQ(closedCalls_, 1);

    TearDown();
    closedCalls_ = 0;
    Make(DevToolsTransport::kDefaultMaxMessageBytes);
    close(peerRead_);
    peerRead_ = -1;
    // Send accepts the message even though the write fails. The loss shows only through the closed
    // callback, which has already run when Send returns.
    EXPECT_TRUE(transport_->Send("{}"));  // EPIPE, without SIGPIPE ending the test
    EXPECT_TRUE(transport_->IsClosed());
    EXPECT_EQ(closedCalls_, 1);
}

TEST_F(TransportFixture, CloseFromAMessageCallbackStopsDelivery) {
    closeOnMessage_ = true;
    // Both messages come in one read, so the second is already at hand when the callback for the
    // first closes the transport.
    PeerWrites(std::string("{}\0{}\0", 6));
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(transport_->IsClosed());
    EXPECT_EQ(closedCalls_, 0);  // Close() is not a failure
}

}  // namespace
}  // namespace lumeno::cef::chromium
