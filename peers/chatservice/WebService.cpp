/*
 * Sets up an HTTP server whose routes give out the built-in pages and turn a posted form or JSON
 * body into an alert for the sink. The constructor registers the routes, Listen binds the port and
 * Run serves on it, in that order. Handlers run on the library's worker threads, so the sink and
 * the report callback have to bear calls from several threads at once.
 */
#include "WebService.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PageFiles.h"

namespace lumeno::peers {
namespace {

std::string ContentType(const std::string& name) {
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    // Any other ending counts as HTML, which suits the page names registered below.
    return "text/html; charset=utf-8";
}

void ServeFile(httplib::Response& response, const std::string& name) {
    const std::optional<std::string_view> bytes = PageFile(name);
    if (!bytes) {
        response.status = 404;
        return;
    }
    response.set_content(std::string(*bytes), ContentType(name));
    // The pages change with the program: never an old copy from the engine's cache.
    response.set_header("Cache-Control", "no-store");
}

// The alert of a POST /alert: a JSON body, or form or query parameters.
std::optional<Alert> AlertOf(const httplib::Request& request, std::string& error) {
    // The test is on the start of the header, so "application/json; charset=utf-8" counts as JSON
    // too.
    if (request.get_header_value("Content-Type").starts_with("application/json")) {
        return Alert::FromJson(request.body, error);
    }
    Alert alert;
    // A parameter that was not sent reads as empty, so each field may be left out, as in the JSON
    // form.
    alert.kind = request.get_param_value("KIND");
    alert.roomName = request.get_param_value("ROOMNM");
    alert.message = request.get_param_value("NMSG");
    const std::string room = request.get_param_value("ROOMNO");
    if (!room.empty()) {
        // Ten digits at most keep stoll from overflowing, and the comparison then settles the
        // range: 2147483647 passes, 2147483648 does not. The digit test also refuses signs and
        // spaces.
        if (room.size() > 10 || room.find_first_not_of("0123456789") != std::string::npos ||
            std::stoll(room) > 2147483647) {
            error = "ROOMNO is a whole number";
            return std::nullopt;
        }
        alert.roomNumber = static_cast<int>(std::stoll(room));
    }
    error = alert.Problem();
    if (!error.empty()) return std::nullopt;
    return alert;
}

}  // namespace

struct WebService::Server {
    httplib::Server http;
    // Lets Stop tell a server that has finished from one that has not started, since is_running is
    // false for both.
    std::atomic<bool> served{false};  // Run has returned
};

WebService::WebService(AlertSink alerts, Report report) : server_(std::make_unique<Server>()) {
    httplib::Server& http = server_->http;
    const std::pair<const char*, const char*> pages[] = {{"/tt", "tt.html"},
                                                         {"/login", "login.html"},
                                                         {"/chat", "chat.html"},
                                                         {"/side", "side.html"},
                                                         {"/trade", "trade.html"}};
    for (const auto& [path, file] : pages) {
        const std::string name = file;
        // The name is captured by value because the handler outlives the loop. A GET of /tt thus
        // ends in ServeFile with "tt.html".
        http.Get(path, [name](const httplib::Request&, httplib::Response& response) {
            ServeFile(response, name);
        });
    }
    // The service's own address is its main page.
    http.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/tt");
    });
    // The pattern takes lowercase letters, one dot and css or js, so a name with a slash or a
    // digit matches no route. The first group is the file name, such as "chat.js".
    http.Get(R"(/static/([a-z]+\.(css|js)))",
             [](const httplib::Request& request, httplib::Response& response) {
                 ServeFile(response, request.matches[1]);
             });
    http.Post("/alert", [alerts](const httplib::Request& request, httplib::Response& response) {
        std::string error;
        const std::optional<Alert> alert = AlertOf(request, error);
        if (!alert) {
            response.status = 400;
            response.set_content(error + "\n", "text/plain; charset=utf-8");
            return;
        }
        alerts(*alert);
        // The status is 202 and not 200 because the sink may only queue the alert; nothing here
        // knows whether a member received it.
        response.status = 202;
        response.set_content("queued\n", "text/plain; charset=utf-8");
    });
    // A larger body is refused by the library before the alert handler sees it.
    http.set_payload_max_length(64 * 1024);
    http.set_logger([report](const httplib::Request& request, const httplib::Response& response) {
        report("web " + request.method + " " + request.path + " " +
               std::to_string(response.status));
    });
}

// Defined here, where Server is complete, because unique_ptr cannot delete the type the header
// only declares.
WebService::~WebService() = default;

bool WebService::Listen(std::uint16_t port) {
    httplib::Server& http = server_->http;
    if (port == 0) {
        // The library returns the port it chose, or a negative number when binding failed.
        const int bound = http.bind_to_any_port("127.0.0.1");
        if (bound <= 0) return false;
        port_ = static_cast<std::uint16_t>(bound);
        return true;
    }
    if (!http.bind_to_port("127.0.0.1", port)) return false;
    port_ = port;
    return true;
}

void WebService::Run() {
    // Serves on the socket that Listen bound and blocks until the server is stopped.
    server_->http.listen_after_bind();
    server_->served = true;
}

void WebService::Stop() {
    // The server's stop does nothing until its loop has started, and the loop would then
    // serve on for good: a stop right after the start (the input closed at once) waits for
    // the loop first, a moment at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Testing served as well spares the full five seconds when Run has already returned.
    while (!server_->http.is_running() && !server_->served &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_->http.stop();
}

}  // namespace lumeno::peers
