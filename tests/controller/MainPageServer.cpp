/*
 * Serves the tests' pages over HTTP and records what they send back. Packets go from the test
 * through a queue to whichever script fetches them, and texts handed to a page's JSRecv return as
 * POST bodies that the test polls for. Handlers run on the server's threads while the test calls
 * the accessors, so the containers they share are used only under one mutex; the request counter
 * is atomic instead.
 */
#include "MainPageServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

struct MainPageServer::State {
    mutable std::mutex mutex;
    std::vector<std::string> received;
    std::vector<std::string> rooms;
    std::deque<std::string> outgoing;
    std::map<std::string, std::string> pages;  // added by the test
    httplib::Server server;
    // Set before the thread starts and only read afterwards, so it needs no lock.
    int port = 0;
    std::atomic<int> requests{0};
    std::thread thread;
};

MainPageServer::MainPageServer(std::string onLoad) : state_(std::make_unique<State>()) {
    State& s = *state_;
    // `onLoad` is captured by copy because the handler outlives the constructor. Here it runs as
    // the script is parsed, right after JSRecv is defined, not on the load event.
    s.server.Get("/tt", [&s, onLoad](const httplib::Request&, httplib::Response& res) {
        ++s.requests;
        res.set_content(
            "<html><head><title>main</title></head><body>루메노</body><script>"
            "function JSRecv(t) { fetch('/got', {method: 'POST', body: t}); }" +
                onLoad + "</script></html>",
            "text/html; charset=utf-8");
    });
    s.server.Get("/chat", [&s](const httplib::Request& req, httplib::Response& res) {
        const std::string seq = req.get_param_value("seq");
        {
            std::lock_guard lock(s.mutex);
            s.rooms.push_back(seq);
        }
        res.set_content("<html><head><title>room " + seq + "</title></head><body></body></html>",
                        "text/html; charset=utf-8");
    });
    s.server.Get("/next", [&s](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        std::string next;
        // An empty queue gives an empty body, which a polling script can tell from a packet.
        if (!s.outgoing.empty()) {
            next = s.outgoing.front();
            s.outgoing.pop_front();
        }
        res.set_content(next, "text/plain; charset=utf-8");
    });
    s.server.Post("/got", [&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        s.received.push_back(req.body);
        res.status = 204;
    });
    // Handlers are tried in the order they were registered, so this catch-all must stay last. The
    // path excludes the query: "/a?x=1" looks up "/a".
    s.server.Get(".*", [&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        const auto page = s.pages.find(req.path);
        if (page == s.pages.end()) {
            res.status = 404;
            return;
        }
        res.set_content(page->second, "text/html; charset=utf-8");
    });
    // Binding before the thread starts means Url() and Port() are usable once the constructor
    // returns.
    s.port = s.server.bind_to_any_port("127.0.0.1");
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
}

MainPageServer::~MainPageServer() {
    // Stopping makes listen_after_bind return; without it the join would not end.
    state_->server.stop();
    state_->thread.join();
}

std::string MainPageServer::Url() const { return Url("/tt"); }

std::string MainPageServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}

int MainPageServer::Port() const { return state_->port; }

std::vector<std::string> MainPageServer::Rooms() const {
    std::lock_guard lock(state_->mutex);
    return state_->rooms;
}

int MainPageServer::Requests() const { return state_->requests; }

std::vector<std::string> MainPageServer::Received() const {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

bool MainPageServer::HasReceived(const std::string& text) const {
    // Searches a copy for an exact, whole-text match. Received() takes the lock itself, so holding
    // it here would deadlock.
    const auto got = Received();
    return std::find(got.begin(), got.end(), text) != got.end();
}

void MainPageServer::Send(std::string packet) {
    std::lock_guard lock(state_->mutex);
    state_->outgoing.push_back(std::move(packet));
}

void MainPageServer::AddPage(const std::string& path, const std::string& onLoad,
                             const std::string& body) {
    std::lock_guard lock(state_->mutex);
    // Adding the same path again replaces its page, even while the server runs.
    state_->pages[path] =
        "<!DOCTYPE html><html><head><title></title><script>"
        "function JSRecv(t) { fetch('/got', {method: 'POST', body: t}); }"
        "addEventListener('load', function() {" +
        onLoad + "});</script></head><body>" + body + "</body></html>";
}
