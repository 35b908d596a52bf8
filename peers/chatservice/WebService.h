// The web side of the chat service stand-in: an HTTP server on 127.0.0.1 with the pages the
// program shows and one request that raises an alert.
//
//   GET  /               a redirection to /tt
//   GET  /tt             the main chat page (sign-in, rooms, alarm settings, packet log)
//   GET  /login          the sign-in page
//   GET  /chat?seq=N     chat room N
//   GET  /side?seq=N     the side window of room N
//   GET  /trade          the trading-program page
//   GET  /static/NAME    the pages' style sheet and scripts
//   POST /alert          an alert to every member of the session: the record's fields
//                        (KIND, ROOMNO, ROOMNM, NMSG) as a JSON object, or as form or query
//                        parameters; 202 once it is queued, 400 with the reason when the
//                        fields are not an alert
// Anything else is 404. The pages are files of pages/ compiled into the program.
//
// Reports: "web <METHOD> <path> <status>" per request through the Report callback, from
// the server's threads.
//
// Thread: Run serves on the calling thread (and the library's worker threads); Stop may be
// called from any thread, the alert sink is called from the workers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Alert.h"

namespace lumeno::peers {

class WebService {
public:
    using AlertSink = std::function<void(const Alert& alert)>;
    using Report = std::function<void(const std::string& line)>;

    WebService(AlertSink alerts, Report report);
    ~WebService();
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    // Listens on 127.0.0.1 port `port` (0: any free port); false when it cannot be had.
    bool Listen(std::uint16_t port);
    std::uint16_t port() const { return port_; }
    // Serves until Stop.
    void Run();
    // From another thread: makes Run return, also when it has only just been started.
    void Stop();

private:
    struct Server;
    std::unique_ptr<Server> server_;
    std::uint16_t port_ = 0;
};

}  // namespace lumeno::peers
