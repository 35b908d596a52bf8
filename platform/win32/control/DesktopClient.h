// A blocking client of one process of a desktop session, for the desktop control tool and
// tests: one connection, one request at a time, every wait bounded.
//
// Thread: one user at a time.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "win32/session/DesktopProtocol.h"
#include "win32/session/FramedSocket.h"

namespace lumeno::win32 {

class DesktopClient {
public:
    // Connects to the process in `slot` of the sockets folder; null when none answers there
    // (or it is not this user's).
    static std::unique_ptr<DesktopClient> Connect(const std::string& folder, unsigned slot);

    unsigned slot() const { return slot_; }
    // Sends the request and waits up to `timeout` for its reply; nullopt when the process
    // does not answer in time, the connection ends or the reply does not decode.
    std::optional<DesktopReply> Request(DesktopRequestBody body, std::chrono::milliseconds timeout);
    // The same in two steps, so that one wait serves requests to several processes: Start
    // sends (false when it cannot), Finish waits until `deadline` for the reply — taking a
    // reply that is there already even when the time is up.
    bool Start(DesktopRequestBody body, std::chrono::steady_clock::time_point deadline);
    std::optional<DesktopReply> Finish(std::chrono::steady_clock::time_point deadline);

private:
    DesktopClient(int fd, unsigned slot) : socket_(fd), slot_(slot) {}
    bool WaitFor(short events, std::chrono::steady_clock::time_point deadline);

    FramedSocket socket_;
    unsigned slot_;
    std::uint32_t nextId_ = 1;
    std::uint32_t awaited_ = 0;  // the id of the request started last
};

}  // namespace lumeno::win32
