// One end of a desktop connection: a non-blocking Unix stream socket carrying frames, each
// a 32-bit little-endian body length and then the body (1 to kMaxFrameBody bytes).
//
// Input: ReadAvailable reads what the socket holds (a bounded amount per call, so one busy
// peer cannot hold the thread); TakeFrame hands out the complete frames in order. A length
// of 0 or above the bound breaks the stream — nothing after it can be trusted to be
// framed — so the socket reports itself closed and keeps nothing of it.
// Output: Send queues a frame and writes what the socket takes at once; Flush writes more
// when the socket is writable again; the owner watches for writability while
// HasPendingOutput(). Writes never raise SIGPIPE.
//
// Thread: one owner at a time; not thread-safe. The socket is closed with the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno::win32 {

class FramedSocket {
public:
    // WM_COPYDATA carries at most 1 MiB; the rest is room for the fields around it.
    static constexpr std::size_t kMaxFrameBody = (std::size_t{1} << 20) + 4096;

    // Takes ownership of `fd` and makes it non-blocking.
    explicit FramedSocket(int fd);
    ~FramedSocket();
    FramedSocket(const FramedSocket&) = delete;
    FramedSocket& operator=(const FramedSocket&) = delete;

    int fd() const { return fd_; }
    // False once the peer closed, an I/O error happened or the stream broke.
    bool open() const { return open_; }

    bool ReadAvailable();
    std::optional<std::string> TakeFrame();

    // Queues the frame holding `body` (at most kMaxFrameBody bytes). False when closed.
    bool Send(std::string_view body);
    bool Flush();
    bool HasPendingOutput() const { return outOffset_ < out_.size(); }
    // Bytes queued that the socket has not taken yet.
    std::size_t PendingOutput() const { return out_.size() - outOffset_; }

private:
    // Checks the length of the frame at the front of the input; false breaks the stream.
    bool FrontLengthIsSound();

    int fd_;
    bool open_ = true;
    std::string in_;
    std::string out_;
    std::size_t outOffset_ = 0;
};

}  // namespace lumeno::win32
