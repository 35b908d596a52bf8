/*
 * Cuts the incoming byte stream into NUL-terminated messages and writes outgoing ones in order,
 * without blocking. OnReadable gathers bytes in incoming_ and delivers what is complete; Send
 * queues and Flush writes, asking for write interest while something is left. Errors on either
 * side end in Fail, which closes and then tells the owner. Callbacks may close the transport in
 * mid-loop, so the loops test closed_ on every round.
 */
#include "cef/chromium/DevToolsTransport.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace lumeno::cef::chromium {
namespace {

void MakeNonBlockingCloseOnExec(int fd) {
    if (fd < 0) return;
    // The present flags are read first so that the others survive the change.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int fdFlags = fcntl(fd, F_GETFD);
    if (fdFlags >= 0) fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC);
}

// A write to a pipe whose reader is gone raises SIGPIPE, which would end the program.
// Pipes have no MSG_NOSIGNAL, so the signal is blocked for the write and a pending one is
// consumed before the mask is restored; EPIPE then reports the closed pipe.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipeOnly;
    sigset_t previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    ssize_t written = write(fd, data, size);
    // Saved because the signal calls below may change errno, which Flush reads to tell a full pipe
    // from a broken one.
    int writeErrno = errno;
    if (written < 0 && writeErrno == EPIPE) {
        // A zero time limit makes this a poll: it takes a pending SIGPIPE or returns at once.
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = writeErrno;
    return written;
}

}  // namespace

DevToolsTransport::DevToolsTransport(int readFd, int writeFd, Callbacks callbacks,
                                     std::size_t maxMessageBytes)
    : readFd_(readFd),
      writeFd_(writeFd),
      callbacks_(std::move(callbacks)),
      maxMessageBytes_(maxMessageBytes) {
    MakeNonBlockingCloseOnExec(readFd_);
    MakeNonBlockingCloseOnExec(writeFd_);
}

DevToolsTransport::~DevToolsTransport() { Close(); }

bool DevToolsTransport::Send(std::string_view message) {
    // True means queued, not written: the Flush below may still fail and run onClosed before Send
    // returns.
    if (closed_ || message.find('\0') != std::string_view::npos) return false;
    std::string framed;
    framed.reserve(message.size() + 1);
    framed.append(message);
    framed.push_back('\0');
    outgoing_.push_back(std::move(framed));
    Flush();
    return true;
}

void DevToolsTransport::OnReadable() {
    std::array<char, 64 * 1024> chunk;
    // Reads on until the pipe is empty (EAGAIN). After Close the fd is -1, so the loop must not
    // read again.
    while (!closed_) {
        ssize_t got = read(readFd_, chunk.data(), chunk.size());
        if (got > 0) {
            incoming_.append(chunk.data(), static_cast<std::size_t>(got));
            DeliverCompleteMessages();
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        Fail();  // end of file or a read error
    }
}

void DevToolsTransport::OnWritable() { Flush(); }

void DevToolsTransport::DeliverCompleteMessages() {
    std::size_t start = 0;
    while (!closed_) {
        // Skips bytes already searched. For "ab", NUL, "cd" the NUL is at 2, "ab" is delivered and
        // the search resumes at 3; the erase below leaves "cd" with scanned_ 2, so the next chunk
        // is searched from there.
        std::size_t end = incoming_.find('\0', std::max(start, scanned_));
        if (end == std::string::npos) break;
        std::string message = incoming_.substr(start, end - start);
        start = end + 1;
        scanned_ = start;
        if (message.size() > maxMessageBytes_) {
            Fail();
            return;
        }
        if (callbacks_.onMessage) callbacks_.onMessage(std::move(message));
    }
    if (closed_) return;
    incoming_.erase(0, start);
    scanned_ = incoming_.size();
    // The rest holds no NUL. Once over the limit it fails at once rather than growing until its
    // end arrives; exactly the limit is still allowed.
    if (incoming_.size() > maxMessageBytes_) Fail();
}

void DevToolsTransport::Flush() {
    while (!closed_ && !outgoing_.empty()) {
        const std::string& front = outgoing_.front();
        // Resumes inside a partly written message: if the pipe took 4 of 10 bytes, the next write
        // starts at offset 4 with 6 to go.
        ssize_t put = WriteWithoutSigpipe(writeFd_, front.data() + outgoingOffset_,
                                          front.size() - outgoingOffset_);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The front holds at least its NUL, so a write of 0 bytes is no progress and counts as
        // failure.
        if (put <= 0) {
            Fail();
            return;
        }
        outgoingOffset_ += static_cast<std::size_t>(put);
        if (outgoingOffset_ == front.size()) {
            outgoing_.pop_front();
            outgoingOffset_ = 0;
        }
    }
    SetWriteInterest(WantsWrite());
}

void DevToolsTransport::SetWriteInterest(bool want) {
    // Tells the owner of changes only, not of every flush.
    if (want == writeInterest_) return;
    writeInterest_ = want;
    if (callbacks_.onWriteInterest) callbacks_.onWriteInterest(want);
}

void DevToolsTransport::Fail() {
    if (closed_) return;
    // Closes before the callback, so the owner already sees IsClosed and no second Fail can report
    // again.
    Close();
    if (callbacks_.onClosed) callbacks_.onClosed();
}

void DevToolsTransport::Close() {
    if (closed_) return;
    closed_ = true;
    if (readFd_ >= 0) close(readFd_);
    // One fd may serve both directions and must be closed only once.
    if (writeFd_ >= 0 && writeFd_ != readFd_) close(writeFd_);
    readFd_ = -1;
    writeFd_ = -1;
    outgoing_.clear();
    outgoingOffset_ = 0;
    incoming_.clear();
    scanned_ = 0;
    writeInterest_ = false;  // the owner stops watching closed fds anyway
}

}  // namespace lumeno::cef::chromium
