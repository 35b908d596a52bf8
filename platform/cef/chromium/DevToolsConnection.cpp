/*
 * Pairs each command sent over the debugging pipe with one answer, and hands events to the handler
 * of their session. Call files the reply handler in pending_ under a fresh id and its deadline in
 * deadlines_, then sends. A reply, an expiry or a closing pipe takes the entry out again before
 * the handler runs, which keeps the handler to a single run and lets it make new calls. Both
 * containers describe the same calls and must change together.
 */
#include "cef/chromium/DevToolsConnection.h"

#include <vector>

namespace lumeno::cef::chromium {

// The callbacks capture this, so the object must stay where it was built. transport_ is the first
// member and so destroyed last; its destructor closes without running callbacks, so none reaches a
// destroyed handler.
DevToolsConnection::DevToolsConnection(int readFd, int writeFd, std::size_t maxMessageBytes)
    : transport_(readFd, writeFd,
                 DevToolsTransport::Callbacks{
                     [this](std::string message) { OnMessage(message); },
                     [this] { OnTransportClosed(); },
                     [this](bool want) {
                         if (onWriteInterest_) onWriteInterest_(want);
                     }},
                 maxMessageBytes) {}

std::uint64_t DevToolsConnection::Call(std::string_view method, Json params,
                                       std::string_view sessionId, ReplyHandler onReply,
                                       win32::TimeMs timeoutMs) {
    // Ids start at 1, so 0 can stand for a refused call.
    if (IsClosed()) return 0;
    std::uint64_t id = nextId_++;
    Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    // Params that are not an object, such as a default null Json, go out as {}.
    if (!message["params"].is_object()) message["params"] = Json::object();
    if (!sessionId.empty()) message["sessionId"] = sessionId;

    win32::TimeMs deadline = win32::Clock::Now() + timeoutMs;
    // Compared before the new deadline is inserted. With 5000 as the earliest, a call due at 4000
    // is announced to the owner; one due at 6000 or 5000 is not.
    bool earliest = deadlines_.empty() || deadline < deadlines_.begin()->first;
    // Filed before sending: a failed write closes the transport inside Send, and FailAll must then
    // find this call. Its handler can therefore run before Call returns the id.
    pending_.emplace(id, Pending{std::move(onReply), deadline});
    deadlines_.emplace(deadline, id);
    if (earliest && onExpiry_) onExpiry_(deadline);

    // Invalid UTF-8 in a caller's text is replaced rather than thrown about.
    transport_.Send(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    return id;
}

void DevToolsConnection::SetEventHandler(const std::string& sessionId, EventHandler handler) {
    if (handler) {
        eventHandlers_[sessionId] = std::move(handler);
    } else {
        eventHandlers_.erase(sessionId);
    }
}

void DevToolsConnection::SetClosedHandler(std::function<void()> handler) {
    onClosed_ = std::move(handler);
}

void DevToolsConnection::SetExpiryHandler(std::function<void(win32::TimeMs)> handler) {
    onExpiry_ = std::move(handler);
}

void DevToolsConnection::SetWriteInterestHandler(std::function<void(bool)> handler) {
    onWriteInterest_ = std::move(handler);
}

void DevToolsConnection::ExpireOverdueCalls() {
    win32::TimeMs now = win32::Clock::Now();
    // Looks up the first entry afresh each round, because a handler may add calls or close the
    // connection and so invalidate an iterator. A deadline equal to now counts as passed.
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        std::uint64_t id = deadlines_.begin()->second;
        ReplyHandler onReply = TakePending(id);
        if (onReply) onReply(DevToolsReply{false, Json::object(), kTimedOut});
    }
}

win32::TimeMs DevToolsConnection::NextDeadline() const {
    return deadlines_.empty() ? -1 : deadlines_.begin()->first;
}

void DevToolsConnection::Close() {
    // The transport closes first, so a failing handler that calls again gets 0.
    transport_.Close();
    FailAll(kClosed);
}

void DevToolsConnection::OnMessage(const std::string& text) {
    // Without exceptions, bad JSON gives a discarded value, which is no object.
    Json message = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!message.is_object()) return;
    auto id = message.find("id");
    if (id != message.end()) {
        // A message with an id is never an event; a negative or non-numeric id drops it.
        if (id->is_number_unsigned()) OnReply(id->get<std::uint64_t>(), message);
        return;
    }
    OnEvent(message);
}

void DevToolsConnection::OnReply(std::uint64_t id, const Json& message) {
    ReplyHandler onReply = TakePending(id);  // unknown ids: late replies of expired calls
    if (!onReply) return;
    DevToolsReply reply;
    auto result = message.find("result");
    auto error = message.find("error");
    // An error outranks a result when both are present.
    if (error != message.end()) {
        reply.error = "error";
        if (error->is_object()) {
            auto text = error->find("message");
            if (text != error->end() && text->is_string()) reply.error = text->get<std::string>();
        }
    } else if (result != message.end() && result->is_object()) {
        reply.ok = true;
        reply.result = *result;
    } else {
        reply.error = "malformed reply";
    }
    onReply(reply);
}

void DevToolsConnection::OnEvent(const Json& message) {
    auto method = message.find("method");
    if (method == message.end() || !method->is_string()) return;
    std::string sessionId;
    auto session = message.find("sessionId");
    if (session != message.end()) {
        if (!session->is_string()) return;
        sessionId = session->get<std::string>();
    }
    static const Json kNoParams = Json::object();
    auto params = message.find("params");
    const Json& eventParams = (params != message.end() && params->is_object()) ? *params : kNoParams;

    auto handler = eventHandlers_.find(sessionId);
    if (handler == eventHandlers_.end()) return;
    EventHandler callback = handler->second;  // the handler may replace itself
    callback(method->get<std::string>(), eventParams);
}

void DevToolsConnection::OnTransportClosed() {
    FailAll(kClosed);
    if (onClosed_) {
        // Runs a copy, since the callback may set another closed handler while it runs.
        auto callback = onClosed_;
        callback();
    }
}

void DevToolsConnection::FailAll(const char* why) {
    std::map<std::uint64_t, Pending> failing;
    // Swapped out first, so handlers see no pending calls and cannot disturb this loop. They run
    // in id order, the order of the calls.
    failing.swap(pending_);
    deadlines_.clear();
    for (auto& [id, call] : failing) {
        if (call.onReply) call.onReply(DevToolsReply{false, Json::object(), why});
    }
}

ReplyHandler DevToolsConnection::TakePending(std::uint64_t id) {
    auto found = pending_.find(id);
    if (found == pending_.end()) return {};
    ReplyHandler onReply = std::move(found->second.onReply);
    // The id in the key keeps calls with equal deadlines apart.
    deadlines_.erase({found->second.deadline, id});
    pending_.erase(found);
    return onReply;
}

}  // namespace lumeno::cef::chromium
