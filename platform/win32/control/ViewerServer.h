// The viewer's web server on 127.0.0.1: the page (ViewerFiles), the live picture and the
// input of a ViewerSource, all behind the token.
//
//   GET  /                the page; sets the cookie "lumeno_viewer_PORT" to the token
//   GET  /viewer.js, /viewer.css
//   GET  /picture.png     the picture, its stamp in the header "X-Stamp" (decimal)
//   GET  /changes?after=S the stamp once it differs from S, in decimal; at the latest after
//                         kLongestWait, with the stamp as it is then
//   POST /input           one ViewerEvent a line (at most kMostEvents); 204, or 400 when a
//                         line is not an event (the events before it are delivered)
// Every request must carry the token, as the query parameter "token" or as the cookie;
// anything else is 403 with nothing of the desktop. The page is sent with headers that
// keep it out of frames of other sites and out of caches.
//
// Thread: Listen and Run on one thread; Stop from any thread (long waits end with it); the
// source is called from the library's worker threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "win32/control/ViewerSource.h"
#include "win32/control/ViewerToken.h"

namespace lumeno::win32 {

class ViewerServer {
public:
    static constexpr std::chrono::seconds kLongestWait{20};
    static constexpr std::chrono::milliseconds kStampInterval{40};
    static constexpr int kMostEvents = 256;

    ViewerServer(ViewerToken token, ViewerSource& source);
    ~ViewerServer();
    ViewerServer(const ViewerServer&) = delete;
    ViewerServer& operator=(const ViewerServer&) = delete;

    // 127.0.0.1, port `port` (0: any free one); false when it cannot be had.
    bool Listen(std::uint16_t port);
    std::uint16_t port() const { return port_; }
    // The address a person opens: http://127.0.0.1:PORT/?token=TOKEN
    std::string Address() const;
    // Serves until Stop.
    void Run();
    void Stop();

private:
    struct State;
    std::unique_ptr<State> state_;
    std::uint16_t port_ = 0;
};

}  // namespace lumeno::win32
