/*
 * Drives chromium by writing JSON commands to one pipe and reading JSON replies from another, each
 * message ended by a NUL byte. Open must succeed first: it starts the process, takes over both
 * descriptors, creates a page and attaches to it, which yields the session id that page commands
 * carry. The public actions go through Call, which sends one command and waits for the reply with
 * the same id, so commands never overlap.
 */
#include "PersonsBrowser.h"

#include <poll.h>
#include <unistd.h>

namespace lumeno::acceptance {

PersonsBrowser::~PersonsBrowser() {
    // The descriptors belong to this object once Open has taken them; -1 means it never got that
    // far.
    if (commands_ >= 0) close(commands_);
    if (replies_ >= 0) close(replies_);
    process_.Kill();
}

bool PersonsBrowser::Open(const std::string& address, int width, int height, std::string& error) {
    cef::chromium::ChromiumLaunch launch;
    launch.extraSwitches = {"--window-size=" + std::to_string(width) + "," +
                            std::to_string(height)};
    if (!process_.Start(launch, &error)) return false;
    commands_ = process_.TakeCommandFd();
    replies_ = process_.TakeReplyFd();
    // Sent without a session, since none exists until the attach below answers.
    const std::optional<Json> target = Call("Target.createTarget", {{"url", "about:blank"}}, false);
    if (!target) {
        error = "no page";
        return false;
    }
    const std::optional<Json> attached = Call(
        "Target.attachToTarget", {{"targetId", (*target)["targetId"]}, {"flatten", true}}, false);
    if (!attached) {
        error = "cannot attach to the page";
        return false;
    }
    // With "flatten" the page's commands travel on the same pipe, told apart only by this id at
    // the top level of each message.
    session_ = (*attached)["sessionId"].get<std::string>();
    if (!Call(
            "Emulation.setDeviceMetricsOverride",
            {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}}) ||
        !Call("Page.navigate", {{"url", address}})) {
        error = "cannot open " + address;
        return false;
    }
    return true;
}

std::optional<PersonsBrowser::Json> PersonsBrowser::Evaluate(const std::string& expression) {
    const std::optional<Json> result =
        Call("Runtime.evaluate",
             {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
    // A script that throws still gets a successful protocol reply, so the exception has to be
    // looked for inside the result.
    if (!result || result->contains("exceptionDetails")) return std::nullopt;
    // An undefined result carries no "value" and becomes JSON null, which callers can tell from
    // the nullopt of a failure.
    return (*result)["result"].value("value", Json());
}

bool PersonsBrowser::Click(double x, double y, const std::string& button) {
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        if (!Call("Input.dispatchMouseEvent",
                  {{"type", type}, {"x", x}, {"y", y}, {"button", button}, {"clickCount", 1}}))
            return false;
    }
    return true;
}

bool PersonsBrowser::Type(const std::string& text) {
    return Call("Input.insertText", {{"text", text}}).has_value();
}

bool PersonsBrowser::PressEnter() {
    for (const char* type : {"keyDown", "keyUp"}) {
        if (!Call("Input.dispatchKeyEvent", {{"type", type},
                                             {"key", "Enter"},
                                             {"code", "Enter"},
                                             {"windowsVirtualKeyCode", 13}}))
            return false;
    }
    return true;
}

std::optional<PersonsBrowser::Json> PersonsBrowser::Call(const std::string& method, Json params,
                                                         bool onPage) {
    // Ids start at 1 and are never reused, so a late reply to a timed-out command cannot be taken
    // for a newer one's.
    Json message = {{"id", nextId_++}, {"method", method}, {"params", std::move(params)}};
    if (onPage) message["sessionId"] = session_;
    if (!Send(message)) return std::nullopt;
    const std::optional<Json> reply = ReplyTo(message["id"].get<std::uint64_t>());
    if (!reply || reply->contains("error")) return std::nullopt;
    return reply->value("result", Json::object());
}

bool PersonsBrowser::Send(const Json& message) {
    // dump() escapes control characters, so the terminating NUL cannot occur inside the message.
    const std::string bytes = message.dump() + '\0';
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // A pipe may accept only part of the bytes; the loop carries on from there.
        const ssize_t n = write(commands_, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<PersonsBrowser::Json> PersonsBrowser::ReplyTo(std::uint64_t id) {
    // One deadline covers the whole wait, so a steady stream of events cannot prolong it.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    for (;;) {
        // Events come between the replies; they are read and let go.
        for (std::size_t end; (end = received_.find('\0')) != std::string::npos;) {
            // Parsing without exceptions turns malformed text into a discarded value, which fails
            // is_object() and is skipped.
            Json message = Json::parse(received_.substr(0, end), nullptr, false);
            received_.erase(0, end + 1);
            // Events have no id and default to 0, which matches no command.
            if (message.is_object() && message.value("id", std::uint64_t{0}) == id) return message;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{replies_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[65536];
        const ssize_t n = read(replies_, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        // A read may end mid-message or hold several; the unfinished tail stays in received_ for
        // the next read or the next call.
        received_.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace lumeno::acceptance
