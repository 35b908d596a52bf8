/*
 * Ties calls and the event handler to one session id on a shared connection. Once detached, calls
 * return 0 and handlers are ignored.
 */
#include "cef/chromium/DevToolsSession.h"

namespace lumeno::cef::chromium {

DevToolsSession::DevToolsSession(DevToolsConnection& connection, std::string sessionId,
                                 std::string targetId)
    : connection_(connection), sessionId_(std::move(sessionId)), targetId_(std::move(targetId)) {}

DevToolsSession::~DevToolsSession() { Detach(); }

std::uint64_t DevToolsSession::Call(std::string_view method, Json params, ReplyHandler onReply,
                                    win32::TimeMs timeoutMs) {
    if (detached_) return 0;
    return connection_.Call(method, std::move(params), sessionId_, std::move(onReply), timeoutMs);
}

void DevToolsSession::SetEventHandler(EventHandler handler) {
    if (detached_) return;
    connection_.SetEventHandler(sessionId_, std::move(handler));
}

void DevToolsSession::Detach() {
    if (detached_) return;
    // Calls already sent stay pending in the connection, so their reply handlers still run later,
    // with a reply, a time-out or a closed error.
    detached_ = true;
    connection_.SetEventHandler(sessionId_, {});
}

}  // namespace lumeno::cef::chromium
