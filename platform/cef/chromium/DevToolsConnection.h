// The command/reply/event layer of the engine's debugging protocol, over one transport.
//
// Every call gets a fresh id and a time limit on the layer clock; its reply handler runs
// exactly once: with the peer's result or error, with a time-out error once the limit has
// passed (ExpireOverdueCalls), or with a closed error when the pipe closes. Events are
// routed by the session id they carry ("" for the browser's own events). Messages that are
// not well-formed JSON of the expected shape are dropped.
//
// Thread: UI thread only. Handlers run inside OnReadable/OnWritable/ExpireOverdueCalls/
// Close; they may make calls and change handlers, but must not destroy the connection.
// The connection has no timer of its own: its owner arranges for ExpireOverdueCalls to run
// at the time the expiry handler names.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "cef/chromium/DevToolsTransport.h"
#include "win32/base/Clock.h"

namespace lumeno::cef::chromium {

using Json = nlohmann::json;

struct DevToolsReply {
    bool ok = false;
    Json result = Json::object();  // the reply's result when ok
    std::string error;             // why not, when !ok
};

using ReplyHandler = std::function<void(const DevToolsReply&)>;
using EventHandler = std::function<void(const std::string& method, const Json& params)>;

class DevToolsConnection {
public:
    static constexpr win32::TimeMs kDefaultTimeoutMs = 10000;
    static constexpr const char* kTimedOut = "timed out";
    static constexpr const char* kClosed = "connection closed";

    // Takes ownership of both fds (see DevToolsTransport).
    DevToolsConnection(int readFd, int writeFd,
                       std::size_t maxMessageBytes = DevToolsTransport::kDefaultMaxMessageBytes);
    DevToolsConnection(const DevToolsConnection&) = delete;
    DevToolsConnection& operator=(const DevToolsConnection&) = delete;

    // Sends `method` with `params` to the browser (`sessionId` "") or to a session.
    // Returns the call's id; 0 when the connection is closed, and then `onReply` is never
    // called. `onReply` may be empty when the answer does not matter.
    std::uint64_t Call(std::string_view method, Json params, std::string_view sessionId,
                       ReplyHandler onReply, win32::TimeMs timeoutMs = kDefaultTimeoutMs);

    // One handler per session id; setting again replaces, an empty handler removes.
    void SetEventHandler(const std::string& sessionId, EventHandler handler);
    // Called once when the pipe closes or the peer misbehaves beyond repair, after every
    // pending call has failed. Not called for Close().
    void SetClosedHandler(std::function<void()> handler);
    // Called with a clock time whenever the earliest deadline of the pending calls moves
    // earlier (a new call), so the owner can arrange ExpireOverdueCalls for that time.
    void SetExpiryHandler(std::function<void(win32::TimeMs due)> handler);
    // Called when the owner should start or stop watching the write fd.
    void SetWriteInterestHandler(std::function<void(bool)> handler);

    // Fails every call whose time limit has passed on the clock.
    void ExpireOverdueCalls();
    // The earliest deadline of the pending calls, or -1 when none is pending.
    win32::TimeMs NextDeadline() const;
    std::size_t PendingCalls() const { return pending_.size(); }

    // Entry points for the owner's fd watching.
    void OnReadable() { transport_.OnReadable(); }
    void OnWritable() { transport_.OnWritable(); }
    int ReadFd() const { return transport_.ReadFd(); }
    int WriteFd() const { return transport_.WriteFd(); }
    bool WantsWrite() const { return transport_.WantsWrite(); }

    // Closes the pipe and fails every pending call with kClosed.
    void Close();
    bool IsClosed() const { return transport_.IsClosed(); }

private:
    struct Pending {
        ReplyHandler onReply;
        win32::TimeMs deadline;
    };

    void OnMessage(const std::string& text);
    void OnReply(std::uint64_t id, const Json& message);
    void OnEvent(const Json& message);
    void OnTransportClosed();
    void FailAll(const char* why);
    ReplyHandler TakePending(std::uint64_t id);

    DevToolsTransport transport_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Pending> pending_;
    std::set<std::pair<win32::TimeMs, std::uint64_t>> deadlines_;
    std::map<std::string, EventHandler> eventHandlers_;
    std::function<void()> onClosed_;
    std::function<void(win32::TimeMs)> onExpiry_;
    std::function<void(bool)> onWriteInterest_;
};

}  // namespace lumeno::cef::chromium
