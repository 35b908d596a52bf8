// One attached target (a page, a popup, an out-of-process frame): the calls made in its
// session and the events it sends, over the shared connection (flattened sessions).
//
// The session is a view of the connection: it registers its event handler on creation and
// removes it on destruction. After Detach (the target went away) it sends nothing.
//
// Thread: UI thread only. The connection must outlive the session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cef/chromium/DevToolsConnection.h"

namespace lumeno::cef::chromium {

class DevToolsSession {
public:
    DevToolsSession(DevToolsConnection& connection, std::string sessionId, std::string targetId);
    ~DevToolsSession();
    DevToolsSession(const DevToolsSession&) = delete;
    DevToolsSession& operator=(const DevToolsSession&) = delete;

    // As DevToolsConnection::Call, in this session. Returns 0 once detached or closed.
    std::uint64_t Call(std::string_view method, Json params, ReplyHandler onReply = {},
                       win32::TimeMs timeoutMs = DevToolsConnection::kDefaultTimeoutMs);

    // Receives every event of this session.
    void SetEventHandler(EventHandler handler);

    // The target is gone: stop sending and receiving.
    void Detach();
    bool IsDetached() const { return detached_; }

    const std::string& SessionId() const { return sessionId_; }
    const std::string& TargetId() const { return targetId_; }

private:
    DevToolsConnection& connection_;
    std::string sessionId_;
    std::string targetId_;
    bool detached_ = false;
};

}  // namespace lumeno::cef::chromium
