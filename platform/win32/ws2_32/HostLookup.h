// One IPv4 host-name lookup through c-ares on the calling thread's run loop: never
// blocking, no threads. c-ares's sockets are fds of the loop and its time limits a delayed
// task on the layer clock (which c-ares measures against the real clock: give lookups that
// wait for a server the real clock).
//
// Names are looked up in the hosts file, then by DNS (the system's resolver
// configuration); a dotted address answers itself.
//
// Thread: the thread that started it; the completion runs from that thread's loop, never
// inside Start and never after the lookup is destroyed. Destroying it cancels.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumeno::win32::ws2_32 {

struct HostAddresses {
    std::string name;
    std::vector<std::string> aliases;
    std::vector<std::array<unsigned char, 4>> addresses;
};

class HostLookup {
public:
    // `error`: 0, or WSAHOST_NOT_FOUND, WSANO_DATA, WSATRY_AGAIN, WSANO_RECOVERY,
    // WSAENOBUFS.
    using Completion = std::function<void(int error, const HostAddresses& host)>;

    // Null, with `error` set, when the lookup cannot start.
    static std::unique_ptr<HostLookup> Start(const std::string& name, Completion done, int& error);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // Tests: where lookups go instead of the system's configuration — DNS servers as
    // "address:port" list, the sources ("f" hosts file, "b" DNS, in order), a time limit
    // per try and the number of tries. Empty: the system's configuration again.
    struct Resolver {
        std::string servers;
        std::string lookups = "fb";
        int timeoutMs = 1000;
        int tries = 1;
    };
    static void UseResolver(std::optional<Resolver> resolver);

    struct State;

private:
    explicit HostLookup(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace lumeno::win32::ws2_32
