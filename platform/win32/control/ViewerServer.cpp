/*
 * Serves the viewer over HTTP by tying the routes of one httplib server to a ViewerSource. Each
 * request first meets the token check; one that passes goes on to the handler for a file, the
 * picture, the wait for a new stamp, or input. The constructor registers the handlers, Listen
 * binds the port and names the cookie, and Run then serves until Stop, so the calls must come in
 * that order. The handlers share one State, which has to outlive Run.
 */
#include "win32/control/ViewerServer.h"

#include <httplib.h>

#include <atomic>
#include <thread>

#include "win32/control/ViewerFiles.h"

namespace lumeno::win32 {
namespace {

// The cookie's value in a Cookie header ("a=1; lumeno_viewer_8090=…; b=2"), or empty.
std::string CookieValue(const std::string& header, const std::string& name) {
    // With the "=" in the key, the name "a" does not match a cookie called "ab".
    const std::string key = name + "=";
    std::size_t at = 0;
    while (at < header.size()) {
        // The last pair has no ';': find gives npos, and min turns that into the header's end.
        const std::size_t end = std::min(header.find(';', at), header.size());
        std::size_t start = at;
        while (start < end && header[start] == ' ') ++start;
        // The key holds no ';', so a match ends before `end` and the length cannot wrap. For "b"
        // in "a=1; b=2" the second pair starts at 5 and ends at 8, leaving 8 - 5 - 2 = 1
        // character, "2".
        if (header.compare(start, key.size(), key) == 0) {
            return header.substr(start + key.size(), end - start - key.size());
        }
        at = end + 1;
    }
    return {};
}

std::string ContentType(const std::string& name) {
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    return "text/html; charset=utf-8";
}

}  // namespace

// Used by the library's worker threads at once. `stopping` is atomic because Stop sets it while
// Changes polls it; the cookie's name is written only in Listen, before Run starts serving.
struct ViewerServer::State {
    State(ViewerToken t, ViewerSource& s) : token(std::move(t)), source(s) {}
    ViewerToken token;
    ViewerSource& source;
    httplib::Server http;
    std::atomic<bool> stopping{false};
    // Cookies are the host's whatever the port: each viewer names its own.
    std::string cookie = "lumeno_viewer";

    bool Allowed(const httplib::Request& request) const {
        // A token in the address decides alone: a wrong one is refused even when the cookie is
        // right.
        if (request.has_param("token")) return token.Matches(request.get_param_value("token"));
        return token.Matches(CookieValue(request.get_header_value("Cookie"), cookie));
    }
    void ServeFile(httplib::Response& response, const std::string& name) const {
        const std::optional<std::string_view> bytes = ViewerFile(name);
        if (!bytes) {
            response.status = 404;
            return;
        }
        response.set_content(std::string(*bytes), ContentType(name));
    }
    void Changes(const httplib::Request& request, httplib::Response& response) {
        const std::string after = request.get_param_value("after");
        const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
        std::uint64_t stamp = source.Stamp();
        // Compared as text, so an `after` that is missing or no number simply differs and is
        // answered at once. With after=7 and stamp 7 the request holds its worker thread, looking
        // every 40 ms for up to 20 s.
        while (std::to_string(stamp) == after && !stopping &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kStampInterval);
            stamp = source.Stamp();
        }
        response.set_content(std::to_string(stamp), "text/plain");
    }
    void Input(const httplib::Request& request, httplib::Response& response) {
        std::size_t at = 0;
        // Blank lines count too, since `continue` still runs the increment. Counts 0 to 255 are
        // accepted; an event on the 257th line gives 400. An empty body skips the loop and gives
        // 204.
        for (int count = 0; at < request.body.size(); ++count) {
            const std::size_t end = std::min(request.body.find('\n', at), request.body.size());
            const std::string_view line(request.body.data() + at, end - at);
            at = end + 1;
            if (line.empty()) continue;
            const std::optional<ViewerEvent> event = ParseViewerEvent(line);
            if (!event || count >= kMostEvents) {
                response.status = 400;
                response.set_content("not an input event\n", "text/plain");
                return;
            }
            // Delivered line by line, so a client that repeats the whole body after a 400 repeats
            // the events before the bad line.
            source.Deliver(*event);
        }
        response.status = 204;
    }
};

ViewerServer::ViewerServer(ViewerToken token, ViewerSource& source)
    : state_(std::make_unique<State>(std::move(token), source)) {
    State& state = *state_;
    httplib::Server& http = state.http;
    // Handled ends the request here, before any route runs; Unhandled lets routing go on.
    http.set_pre_routing_handler(
        [&state](const httplib::Request& request, httplib::Response& response) {
            // Other users of the machine reach loopback ports too.
            if (state.Allowed(request)) return httplib::Server::HandlerResponse::Unhandled;
            response.status = 403;
            response.set_content("forbidden\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        });
    http.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        // The picture changes under an unchanging address, so a cached copy would show an old
        // desktop.
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Frame-Options", "DENY");
        response.set_header("X-Content-Type-Options", "nosniff");
    });
    http.Get("/", [&state](const httplib::Request&, httplib::Response& response) {
        state.ServeFile(response, "index.html");
        // The name is read at each request because Listen sets it after this handler is
        // registered. With the cookie, the page's later requests need no token in their addresses;
        // HttpOnly hides it from scripts.
        response.set_header("Set-Cookie", state.cookie + "=" + state.token.text() +
                                              "; Path=/; HttpOnly; SameSite=Strict");
    });
    for (const char* name : {"viewer.js", "viewer.css"}) {
        // The handler captures its own copy, as this string lasts only for one turn of the loop.
        const std::string file = name;
        http.Get("/" + file, [&state, file](const httplib::Request&, httplib::Response& response) {
            state.ServeFile(response, file);
        });
    }
    http.Get("/picture.png", [&state](const httplib::Request&, httplib::Response& response) {
        const std::optional<ViewerSource::Picture> picture = state.source.TakePicture();
        if (!picture) {
            response.status = 503;
            response.set_content("no desktop\n", "text/plain");
            return;
        }
        // The stamp belongs to this very picture, so passing it to /changes also catches a change
        // made since the picture was taken.
        response.set_header("X-Stamp", std::to_string(picture->stamp));
        response.set_content(picture->png, "image/png");
    });
    http.Get("/changes", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Changes(request, response);
    });
    http.Post("/input", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Input(request, response);
    });
    // 256 * (16384 + 256) = 4259840 bytes: for each event, the longest text and 256 bytes for the
    // JSON around it.
    http.set_payload_max_length(kMostEvents * (ViewerEvent::kMaxTextBytes + 256));
}

// Defined here because unique_ptr needs the complete State to delete it.
ViewerServer::~ViewerServer() = default;

bool ViewerServer::Listen(std::uint16_t port) {
    httplib::Server& http = state_->http;
    if (port == 0) {
        const int bound = http.bind_to_any_port("127.0.0.1");
        if (bound <= 0) return false;
        port = static_cast<std::uint16_t>(bound);
    } else if (!http.bind_to_port("127.0.0.1", port)) {
        return false;
    }
    port_ = port;
    state_->cookie = "lumeno_viewer_" + std::to_string(port);
    return true;
}

// Meaningful only after Listen has succeeded; until then the port is 0.
std::string ViewerServer::Address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + state_->token.text();
}

void ViewerServer::Run() { state_->http.listen_after_bind(); }

void ViewerServer::Stop() {
    // Set before the server stops, so that waits in Changes end within about one interval;
    // otherwise Run could be held up for as long as kLongestWait.
    state_->stopping = true;
    state_->http.stop();
}

}  // namespace lumeno::win32
