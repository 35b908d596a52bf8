// One end of a desktop connection: a non-blocking Unix stream socket carrying frames, each
// a 32-bit little-endian body length and then the body (1 to kMaxFrameBody bytes).
//
// Input: ReadAvailable reads what the socket holds (a bounded amount per call, so one busy
// peer cannot hold the thread); TakeFrame hands out the complete frames in order. Or, for an
// owner that rations what its peers may make it hold, ReadFrame reads one frame at a time and
// reads a frame's body only once the owner admits the frame's size; the two ways of reading
// are not mixed on one socket. A length of 0 or above the bound breaks the stream — nothing
// after it can be trusted to be framed — so the socket reports itself closed and keeps
// nothing of it.
// Output: Send queues a frame and writes what the socket takes at once; Flush writes more
// when the socket is writable again; the owner watches for writability while
// HasPendingOutput(). Writes never raise SIGPIPE.
//
// Thread: one owner at a time; not thread-safe. The socket is closed with the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // Reads toward the next frame: its length, then — once admit(4 + length) said yes, asked
    // once per frame — its body. The body when the frame is complete; nullopt when the socket
    // holds no more now, the frame is not admitted (its body stays in the socket; the next call
    // asks again) or the stream ended (open() tells).
    std::optional<std::string> ReadFrame(const std::function<bool(std::size_t)>& admit);

    // Queues the frame holding `body` (at most kMaxFrameBody bytes). False when closed.
    bool Send(std::string_view body);
    bool Flush();
    bool HasPendingOutput() const { return outOffset_ < out_.size(); }
    // Bytes queued that the socket has not taken yet.
    std::size_t PendingOutput() const { return out_.size() - outOffset_; }
    // Memory the buffers hold: what came in and has not been handed out (a frame admitted by
    // ReadFrame counts in full at once), and what waits to go out.
    std::size_t Held() const { return in_.capacity() + out_.capacity(); }

private:
    // Checks the length of the frame at the front of the input; false breaks the stream.
    bool FrontLengthIsSound();

    int fd_;
    bool open_ = true;
    std::string in_;
    std::string out_;
    std::size_t outOffset_ = 0;
    bool admitted_ = false;  // ReadFrame: the frame begun in in_ was admitted
};

}  // namespace lumeno::win32
