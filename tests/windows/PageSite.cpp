/*
 * Runs an HTTP server on a background thread, answering GET from a map of pages and appending each
 * body posted to /got to a list. The constructor registers the handlers, binds, then starts the
 * thread, so the port is known before any page address is built. The test's calls and the handlers
 * share the map and the list under one mutex.
 */
#include "PageSite.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <thread>

struct PageSite::State {
    mutable std::mutex mutex;
    std::map<std::string, std::string> pages;
    std::vector<std::string> received;
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

PageSite::PageSite() : state_(std::make_unique<State>()) {
    State& s = *state_;
    // The pattern matches every path, so pages can be added after the server has started; a path
    // without a page gets 404.
    s.server.Get(".*", [&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        const auto page = s.pages.find(req.path);
        if (page == s.pages.end()) {
            res.status = 404;
            return;
        }
        res.set_content(page->second, "text/html; charset=utf-8");
    });
    s.server.Post("/got", [&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        s.received.push_back(req.body);
        res.status = 204;
    });
    s.port = s.server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, hence the thread. It and the handlers
    // hold a reference into State, which must outlive them.
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
}

PageSite::~PageSite() {
    // Stopping makes the listening call return; without it the join would wait forever.
    state_->server.stop();
    state_->thread.join();
}

// Both texts go in verbatim, so onLoad must be valid script without a closing script tag. Adding a
// path again replaces its page. With onLoad "JSRecv('x')", Received() later holds "x"; fetch is
// asynchronous, so a test has to wait for it.
void PageSite::Add(const std::string& path, const std::string& onLoad, const std::string& body) {
    std::lock_guard lock(state_->mutex);
    state_->pages[path] =
        "<!DOCTYPE html><html><head><title></title><script>"
        "function JSRecv(t) { fetch('/got', {method: 'POST', body: t}); }"
        "addEventListener('load', function() {" +
        onLoad + "});</script></head><body>" + body + "</body></html>";
}

std::string PageSite::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}

int PageSite::Port() const { return state_->port; }

std::vector<std::string> PageSite::Received() const {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

// Port 0 in the zeroed address lets the system choose a free port, which getsockname reads back.
// Closing the socket releases it, so another process could take it afterwards. Returns 0 if a call
// fails.
int PageSite::UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}
