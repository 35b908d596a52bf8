// Message framing over the engine's debugging pipe: every message is one JSON text
// followed by a NUL byte, in both directions.
//
// The transport only frames. It never blocks: reads happen when the owner reports the read
// fd readable (OnReadable), queued writes go out as far as the pipe takes them and the rest
// when the owner reports the write fd writable (OnWritable). A message longer than the
// limit, a read or write error and end of file all close the transport: the peer is then
// beyond trust or gone, and there is no way to resynchronise inside a runaway message.
//
// Thread: UI thread only. Callbacks run inside OnReadable/OnWritable/Send; they may call
// Send and Close, but must not destroy the transport.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace lumeno::cef::chromium {

class DevToolsTransport {
public:
    static constexpr std::size_t kDefaultMaxMessageBytes = 64 * 1024 * 1024;

    struct Callbacks {
        // One complete message, without its NUL.
        std::function<void(std::string message)> onMessage;
        // Called once, when the transport closes for any reason other than Close().
        std::function<void()> onClosed;
        // Called when the owner should start (true) or stop (false) watching writability.
        std::function<void(bool wantWrite)> onWriteInterest;
    };

    // Takes ownership of both fds (made non-blocking and close-on-exec here).
    DevToolsTransport(int readFd, int writeFd, Callbacks callbacks,
                      std::size_t maxMessageBytes = kDefaultMaxMessageBytes);
    ~DevToolsTransport();
    DevToolsTransport(const DevToolsTransport&) = delete;
    DevToolsTransport& operator=(const DevToolsTransport&) = delete;

    // Queues `message` and its NUL, writing at once as much as the pipe takes. A message
    // that itself contains a NUL would break the framing and is refused (false), as is any
    // message once the transport is closed.
    bool Send(std::string_view message);

    // Reads everything available now and delivers each complete message in order.
    void OnReadable();
    // Writes queued bytes until the pipe is full or the queue is empty.
    void OnWritable();

    // Closes both fds without calling any callback. Queued bytes are dropped.
    void Close();

    bool IsClosed() const { return closed_; }
    bool WantsWrite() const { return !closed_ && !outgoing_.empty(); }
    int ReadFd() const { return readFd_; }
    int WriteFd() const { return writeFd_; }

private:
    void Flush();
    void DeliverCompleteMessages();
    void Fail();
    void SetWriteInterest(bool want);

    int readFd_;
    int writeFd_;
    Callbacks callbacks_;
    std::size_t maxMessageBytes_;
    bool closed_ = false;
    bool writeInterest_ = false;
    std::string incoming_;
    std::size_t scanned_ = 0;  // bytes of incoming_ already known to hold no NUL
    std::deque<std::string> outgoing_;
    std::size_t outgoingOffset_ = 0;  // bytes of outgoing_.front() already written
};

}  // namespace lumeno::cef::chromium
