// The viewer's web server over a source of the test's own: nothing without the token, the
// cookie the page's first load sets, the picture with its stamp, the long wait for a
// change, and input delivered in order.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "win32/control/ViewerServer.h"

namespace lumeno::win32 {
namespace {

using namespace std::chrono_literals;

// Shared between the server's threads and the test's own, hence the atomic stamp and the lock
// around the delivered events. The picture's bytes contain the stamp, so a reply tells which state
// it was taken from: stamp 7 gives "PNG7".
class FakeSource : public ViewerSource {
public:
    std::uint64_t Stamp() override { return stamp; }
    std::optional<Picture> TakePicture() override {
        return Picture{"PNG" + std::to_string(stamp), stamp};
    }
    void Deliver(const ViewerEvent& event) override {
        std::lock_guard guard(lock);
        delivered.push_back(event);
    }

    std::atomic<std::uint64_t> stamp{7};
    std::mutex lock;
    std::vector<ViewerEvent> delivered;
};

class ViewerServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free one, so tests can run side by side. Listening comes
    // before the thread starts because the clients need the port number; Run then blocks in its
    // own thread until Stop.
    void SetUp() override {
        ASSERT_TRUE(server_.Listen(0));
        serving_ = std::thread([this] { server_.Run(); });
        // The server may still be starting: the first answer says it is up.
        httplib::Client probe("127.0.0.1", server_.port());
        for (int i = 0; i < 100 && !probe.Get("/?token=" + kToken); ++i)
            std::this_thread::sleep_for(20ms);
    }
    // Stop must come before join, which would otherwise wait forever for Run to return. Without
    // the join, destroying the running thread object would end the whole test program.
    void TearDown() override {
        server_.Stop();
        serving_.join();
    }

    // Browsers do not keep cookies apart by port, so the port is part of the name; two viewers on
    // one machine would otherwise overwrite each other's cookie.
    std::string Cookie() const { return "lumeno_viewer_" + std::to_string(server_.port()); }

    static inline const std::string kToken = "00112233445566778899aabbccddeeff";
    FakeSource source_;
    // Declared after source_, so it is built once the source exists and destroyed before it.
    ViewerServer server_{ViewerToken(kToken), source_};
    std::thread serving_;
};

TEST_F(ViewerServerTest, EveryRequestWithoutTheTokenIsRefused) {
    httplib::Client client("127.0.0.1", server_.port());
    // Differs from the token in its last digit only, so comparing a prefix or the length would let
    // it through.
    const std::string wrong = "00112233445566778899aabbccddeef0";
    // A path that does not exist gets 403 as well, not 404: the token is checked before the path
    // is looked at.
    for (const std::string& path :
         std::vector<std::string>{"/", "/picture.png", "/changes?after=1", "/viewer.js",
                                  "/?token=" + wrong, "/picture.png?token=", "/nothing"}) {
        const auto reply = client.Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 403) << path;
        EXPECT_EQ(reply->body.find("PNG"), std::string::npos) << path;
    }
    const auto cookie = client.Get("/picture.png", {{"Cookie", Cookie() + "=" + wrong}});
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->status, 403);
    // The body is a valid event, so the refusal can only come from the missing token.
    const auto input = client.Post("/input", R"({"type":"keydown","key":13})", "text/plain");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->status, 403);
    EXPECT_TRUE(source_.delivered.empty());
}

TEST_F(ViewerServerTest, TheFirstLoadSetsTheCookieThatTheRestOfThePageUses) {
    httplib::Client client("127.0.0.1", server_.port());
    EXPECT_EQ(server_.Address(),
              "http://127.0.0.1:" + std::to_string(server_.port()) + "/?token=" + kToken);
    const auto page = client.Get("/?token=" + kToken);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("viewer.js"), std::string::npos);
    const std::string cookie = page->get_header_value("Set-Cookie");
    // HttpOnly keeps page scripts from reading the token, and SameSite=Strict keeps the browser
    // from sending it along with requests that other sites start.
    EXPECT_EQ(cookie, Cookie() + "=" + kToken + "; Path=/; HttpOnly; SameSite=Strict");
    EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");

    // Another viewer's cookie beside it changes nothing.
    const httplib::Headers withCookie = {
        {"Cookie", "lumeno_viewer_1=" + std::string(32, '0') + "; " + Cookie() + "=" + kToken}};
    const auto picture = client.Get("/picture.png", withCookie);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, "PNG7");
    EXPECT_EQ(picture->get_header_value("X-Stamp"), "7");
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    const auto script = client.Get("/viewer.js", withCookie);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
}

TEST_F(ViewerServerTest, TheWaitForAChangeEndsWithTheNewStamp) {
    httplib::Client client("127.0.0.1", server_.port());
    // The reply is held back until something changes; the client's default read timeout could give
    // up before that.
    client.set_read_timeout(30s);
    // A stale stamp is answered at once.
    auto reply = client.Get("/changes?after=6&token=" + kToken);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "7");
    // The change needs its own thread because the Get below blocks. Should the request arrive only
    // after the change, 7 is already stale and the answer is 8 all the same.
    std::thread change([this] {
        std::this_thread::sleep_for(300ms);
        source_.stamp = 8;
    });
    reply = client.Get("/changes?after=7&token=" + kToken);
    // Joined before the assertion: a failed ASSERT returns at once, and leaving with an unjoined
    // thread would end the program.
    change.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "8");
}

TEST_F(ViewerServerTest, InputIsDeliveredInOrderUpToTheFirstLineThatIsNoEvent) {
    httplib::Client client("127.0.0.1", server_.port());
    // The empty line between the events and the line break at the end are skipped and do not count
    // as bad events.
    auto reply = client.Post("/input?token=" + kToken,
                             "{\"type\":\"down\",\"x\":5,\"y\":6,\"button\":\"left\"}\n\n"
                             "{\"type\":\"text\",\"text\":\"채팅\"}\n",
                             "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 204);
    // The bad second line turns the reply into 400, but the keydown before it has already been
    // delivered and stays so; the keyup after it is dropped. With the two events of the first
    // request that makes three.
    reply = client.Post("/input?token=" + kToken,
                        "{\"type\":\"keydown\",\"key\":13}\n{\"type\":\"jump\"}\n"
                        "{\"type\":\"keyup\",\"key\":13}",
                        "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    std::lock_guard guard(source_.lock);
    ASSERT_EQ(source_.delivered.size(), 3u);
    EXPECT_EQ(source_.delivered[0].type, ViewerEvent::Type::Down);
    EXPECT_EQ(source_.delivered[0].y, 6);
    EXPECT_EQ(source_.delivered[1].text, "채팅");
    EXPECT_EQ(source_.delivered[2].type, ViewerEvent::Type::KeyDown);
}

}  // namespace
}  // namespace lumeno::win32
