/*
 * Sends one framed request and blocks in poll until the reply with the same id arrives or the
 * deadline passes. Start numbers the request and pushes its bytes out; Finish takes frames until
 * it meets that number. Both measure against a fixed point in time, so repeated waits do not add
 * up.
 */
#include "win32/control/DesktopClient.h"

#include <poll.h>

#include <algorithm>

#include "win32/session/DesktopSockets.h"

namespace lumeno::win32 {

std::unique_ptr<DesktopClient> DesktopClient::Connect(const std::string& folder, unsigned slot) {
    const int fd = DesktopSockets::Connect(folder, slot);
    if (fd < 0) return nullptr;
    return std::unique_ptr<DesktopClient>(new DesktopClient(fd, slot));
}

bool DesktopClient::WaitFor(short events, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A remainder under one millisecond is cut to 0 and counts as expired.
    if (left.count() <= 0) return false;
    pollfd ready{socket_.fd(), events, 0};
    // The cap, about 12 days, keeps the cast to int in range.
    return poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30))) > 0;
}

std::optional<DesktopReply> DesktopClient::Request(DesktopRequestBody body,
                                                   std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!Start(std::move(body), deadline)) return std::nullopt;
    return Finish(deadline);
}

bool DesktopClient::Start(DesktopRequestBody body, std::chrono::steady_clock::time_point deadline) {
    awaited_ = nextId_++;
    if (!socket_.Send(EncodeRequest({awaited_, std::move(body)}))) return false;
    while (socket_.HasPendingOutput()) {
        if (!WaitFor(POLLOUT, deadline) || !socket_.Flush()) return false;
    }
    return true;
}

std::optional<DesktopReply> DesktopClient::Finish(std::chrono::steady_clock::time_point deadline) {
    socket_.ReadAvailable();
    for (;;) {
        while (std::optional<std::string> body = socket_.TakeFrame()) {
            std::optional<DesktopReply> reply = DecodeReply(*body);
            if (!reply) return std::nullopt;
            // A reply with another id, such as a late one to a request given up earlier, is
            // dropped.
            if (reply->id == awaited_) return reply;
        }
        if (!socket_.open() || !WaitFor(POLLIN, deadline)) return std::nullopt;
        socket_.ReadAvailable();
    }
}

}  // namespace lumeno::win32
