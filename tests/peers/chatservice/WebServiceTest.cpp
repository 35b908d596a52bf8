// The chat service's web side: its pages, the files they load, and alerts raised over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "chatservice/WebService.h"

namespace lumeno::peers {
namespace {

using namespace std::chrono_literals;

// Sends HTTP requests to a WebService on loopback and checks both its answers and the alerts it
// hands on. The fixture runs the server on a thread, and its callback stores alerts in a list
// shared with the tests under a mutex. A test posts, checks the status and then reads Alerts() to
// see what got through. The stop test works without the fixture, because it needs a server whose
// loop may not have begun.
class WebServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free one, which port() gives only after Listen.
        ASSERT_TRUE(web_.Listen(0));
        serving_ = std::thread([this] { web_.Run(); });
        httplib::Client probe("127.0.0.1", web_.port());
        // Tries up to 100 times, 20 ms apart, until the server answers. Running out is not
        // reported here; the test's own first request then fails.
        for (int i = 0; i < 100 && !probe.Get("/tt"); ++i) std::this_thread::sleep_for(20ms);
    }
    void TearDown() override {
        web_.Stop();
        serving_.join();
    }
    // Returns a copy made under the lock, so the caller can go through it without holding the
    // lock.
    std::vector<Alert> Alerts() {
        std::lock_guard guard(lock_);
        return alerts_;
    }

    std::mutex lock_;
    std::vector<Alert> alerts_;
    // Declared after the mutex and the list, so both exist before the callback can use them and
    // are destroyed only after the service.
    WebService web_{[this](const Alert& alert) {
                        std::lock_guard guard(lock_);
                        alerts_.push_back(alert);
                    },
                    [](const std::string&) {}};
    std::thread serving_;
};

TEST_F(WebServiceTest, ServesThePagesAndTheirFiles) {
    httplib::Client client("127.0.0.1", web_.port());
    // The 404 rows ask for a missing file, a page as if it were a static file, the same page
    // through an encoded "../", and a path with an extra segment. Their type and text are not
    // compared.
    struct Case {
        const char* path;
        int status;
        const char* type;
        const char* holds;
    } cases[] = {
        {"/tt", 200, "text/html; charset=utf-8", "/static/tt.js"},
        {"/login", 200, "text/html; charset=utf-8", "로그인"},
        {"/chat?seq=2", 200, "text/html; charset=utf-8", "/static/chat.js"},
        {"/side?seq=2", 200, "text/html; charset=utf-8", "function JSRecv"},
        {"/trade", 200, "text/html; charset=utf-8", "/static/trade.js"},
        {"/static/tt.js", 200, "text/javascript; charset=utf-8", "function JSVerCheck"},
        {"/static/chat.js", 200, "text/javascript; charset=utf-8", "function JSRecv"},
        {"/static/trade.js", 200, "text/javascript; charset=utf-8", "function JSQ5VRecv"},
        {"/static/lumeno.css", 200, "text/css; charset=utf-8", "#brand"},
        {"/static/nothing.js", 404, "", ""},
        {"/static/tt.html", 404, "", ""},
        {"/static/..%2Ftt.html", 404, "", ""},
        {"/chat/2", 404, "", ""},
    };
    for (const Case& c : cases) {
        const auto reply = client.Get(c.path);
        ASSERT_TRUE(reply) << c.path;
        EXPECT_EQ(reply->status, c.status) << c.path;
        if (c.status != 200) continue;
        EXPECT_EQ(reply->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_NE(reply->body.find(c.holds), std::string::npos) << c.path;
    }
    // The client does not follow redirects unless told to, so the 302 itself can be seen.
    const auto root = client.Get("/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->status, 302);
    EXPECT_EQ(root->get_header_value("Location"), "/tt");
}

TEST_F(WebServiceTest, RaisesAnAlertFromJsonOrFormFieldsAndRefusesAnythingElse) {
    httplib::Client client("127.0.0.1", web_.port());
    auto reply = client.Post("/alert",
                             R"({"KIND":"evt","ROOMNO":3,"ROOMNM":"공시 알림방","NMSG":"새 공시"})",
                             "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 202);
    // The percent codes are UTF-8, three bytes for each of the two syllables, and must arrive
    // decoded.
    reply = client.Post("/alert", "KIND=buy&ROOMNO=1&ROOMNM=%EB%8D%B0%EB%AA%A8&NMSG=hi",
                        "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 202);
    // Read without waiting, so this relies on the callback having run before the 202 is sent.
    const std::vector<Alert> alerts = Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].Record(),
              "<PKT><GBN>2005</GBN><KIND>evt</KIND><ROOMNO>3</ROOMNO><ROOMNM>공시 알림방</ROOMNM>"
              "<NMSG>새 공시</NMSG></PKT>");
    EXPECT_EQ(alerts[1].roomName, "데모");
    EXPECT_EQ(alerts[1].roomNumber, 1);

    // The expected reason is part of the answer's body, so a request refused for some other cause
    // still fails the test. %0A decodes to a line break, and 99999999999 does not fit into 32
    // bits.
    struct Refused {
        const char* body;
        const char* type;
        const char* why;
    } refused[] = {
        {"[1]", "application/json", "not a JSON object"},
        {R"({"NMSG":"<PKT>"})", "application/json", "text may not hold"},
        {"ROOMNO=-1", "application/x-www-form-urlencoded", "ROOMNO is a whole number"},
        {"ROOMNO=99999999999", "application/x-www-form-urlencoded", "ROOMNO is a whole number"},
        {"NMSG=a%0Ab", "application/x-www-form-urlencoded", "text may not hold"},
    };
    for (const Refused& r : refused) {
        reply = client.Post("/alert", r.body, r.type);
        ASSERT_TRUE(reply) << r.body;
        EXPECT_EQ(reply->status, 400) << r.body;
        EXPECT_NE(reply->body.find(r.why), std::string::npos) << r.body << ": " << reply->body;
    }
    // Still the two from before: no refused request reached the callback.
    EXPECT_EQ(Alerts().size(), 2u);
}

// The service ends when its input closes, which may be right after it started: a stop
// that comes before the server's loop has begun still ends it.
TEST(WebServiceStopTest, AStopRightAfterTheStartEndsTheServer) {
    // Which of Run and Stop comes first varies from round to round, so many rounds give both
    // orders a chance.
    for (int round = 0; round < 50; ++round) {
        WebService web([](const Alert&) {}, [](const std::string&) {});
        ASSERT_TRUE(web.Listen(0));
        std::promise<void> ended;
        // A thread's join has no time limit; waiting on this future does, so a server that does
        // not end is noticed.
        std::future<void> end = ended.get_future();
        std::thread serving([&] {
            web.Run();
            ended.set_value();
        });
        web.Stop();
        const bool stopped = end.wait_for(10s) == std::future_status::ready;
        if (!stopped) web.Stop();  // so that the thread can be joined and the failure shown
        // Must come before the ASSERT, which leaves the function: destroying a thread that is
        // still joinable ends the whole process.
        serving.join();
        ASSERT_TRUE(stopped) << "round " << round;
    }
}

}  // namespace
}  // namespace lumeno::peers
