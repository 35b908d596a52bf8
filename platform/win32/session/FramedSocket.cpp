/*
 * Moves frames between a non-blocking socket and two buffers. Input gathers in in_, whose front is
 * always the start of a frame, and every path checks that frame's length before using it. Output
 * waits in out_, where outOffset_ marks how much the socket has taken. Once open_ turns false it
 * stays so, and the read and write loops stop.
 */
#include "win32/session/FramedSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lumeno::win32 {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
// More than this is left in the socket for the next call.
constexpr std::size_t kReadPerCall = 2 * (FramedSocket::kMaxFrameBody + 4);

std::uint32_t LengthAt(const std::string& bytes) {
    // From the highest byte down, so bytes 02 01 00 00 give 258.
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return length;
}

}  // namespace

FramedSocket::FramedSocket(int fd) : fd_(fd) {
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) open_ = false;
}

FramedSocket::~FramedSocket() { close(fd_); }

bool FramedSocket::FrontLengthIsSound() {
    // Fewer than four bytes say nothing about the length yet, so this is no failure.
    if (in_.size() < 4) return true;
    const std::uint32_t length = LengthAt(in_);
    if (length != 0 && length <= kMaxFrameBody) return true;
    open_ = false;
    in_.clear();
    return false;
}

bool FramedSocket::ReadAvailable() {
    std::size_t taken = 0;
    char block[kReadBlock];
    // The bound is tested before each recv, so a call can pass it by less than one block.
    while (open_ && taken < kReadPerCall) {
        const ssize_t got = recv(fd_, block, sizeof block, 0);
        if (got > 0) {
            in_.append(block, static_cast<std::size_t>(got));
            taken += static_cast<std::size_t>(got);
            if (!FrontLengthIsSound()) break;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        open_ = false;  // end of stream or an error
    }
    return open_;
}

std::optional<std::string> FramedSocket::TakeFrame() {
    // open_ is not asked here: frames that arrived whole before the peer closed can still be
    // taken.
    if (in_.size() < 4 || !FrontLengthIsSound()) return std::nullopt;
    const std::size_t length = LengthAt(in_);
    if (in_.size() < 4 + length) return std::nullopt;
    std::string body = in_.substr(4, length);
    in_.erase(0, 4 + length);
    // Looks at the next frame's length at once, so a bad one closes the socket now, while the body
    // already cut out is still returned.
    FrontLengthIsSound();
    return body;
}

std::optional<std::string> FramedSocket::ReadFrame(const std::function<bool(std::size_t)>& admit) {
    while (open_) {
        std::size_t wanted = 4;  // the length first
        if (in_.size() >= 4) {
            if (!FrontLengthIsSound()) return std::nullopt;
            wanted = 4 + LengthAt(in_);
            // Equality is enough: no recv below asks for bytes past `wanted`, so in_ never holds
            // part of a following frame.
            if (in_.size() == wanted) {
                std::string body = in_.substr(4);
                std::string().swap(in_);  // an idle connection holds nothing
                admitted_ = false;
                return body;
            }
            // admitted_ outlives the call, so a frame that arrives over several calls is asked
            // about once. For a length of 100, admit gets 104.
            if (!admitted_) {
                if (!admit(wanted)) return std::nullopt;
                admitted_ = true;
                in_.reserve(wanted);
            }
        }
        const std::size_t had = in_.size();
        // Grows by at most one block per recv; the resize after it cuts off what was not filled,
        // all of it when recv fails.
        in_.resize(std::min(wanted, had + kReadBlock));
        const ssize_t got = recv(fd_, in_.data() + had, in_.size() - had, 0);
        in_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        open_ = false;  // end of stream or an error
    }
    return std::nullopt;
}

bool FramedSocket::Send(std::string_view body) {
    // An empty body is refused because a length of 0 breaks the stream at the receiver.
    if (!open_ || body.empty() || body.size() > kMaxFrameBody) return false;
    if (outOffset_ == out_.size()) {
        out_.clear();
        outOffset_ = 0;
    }
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xFF));
    out_.append(body);
    return Flush();
}

bool FramedSocket::Flush() {
    while (open_ && outOffset_ < out_.size()) {
        const ssize_t sent =
            send(fd_, out_.data() + outOffset_, out_.size() - outOffset_, MSG_NOSIGNAL);
        if (sent > 0) {
            outOffset_ += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        open_ = false;
    }
    // The sent part is dropped only when it is more than half, so each move copies fewer bytes
    // than were sent: with 100 queued and 60 sent, 40 move; with 40 sent, nothing does.
    if (outOffset_ == out_.size()) {
        std::string().swap(out_);  // an idle connection holds nothing
        outOffset_ = 0;
    } else if (outOffset_ > out_.size() / 2) {
        out_.erase(0, outOffset_);
        outOffset_ = 0;
    }
    return open_;
}

}  // namespace lumeno::win32
