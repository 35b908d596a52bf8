/*
 * Carries out Windows stream-socket calls on a host fd and turns the fd's readiness into window
 * messages. Connect, Listen and Accept move phase_, and the armed flags record which events may
 * still be posted. Refresh turns phase, flags and selection into a run-loop watch; the loop calls
 * OnReady, which posts what is due, clears the flag and refreshes again. Send and Receive set the
 * flags again, so a message follows only after the caller has acted on the last one. Select must
 * come before any notification, because it supplies the window and the loop.
 */
#include "win32/ws2_32/HostSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "win32/user32/WindowMessages.h"
#include "win32/ws2_32/WinSockCodes.h"
#include "win32/ws2_32/WinSockErrors.h"

namespace lumeno::win32::ws2_32 {
namespace {

constexpr int kAddressLength = sizeof(sockaddr_in);

// Reads errno, so it has to run before any other host call can overwrite it.
int LastError() { return WinSockErrorFromErrno(errno); }

// A Windows sockaddr_in as the host's: the same 16 bytes for IPv4.
int ToHostAddress(const void* address, int length, sockaddr_in& host) {
    // A longer length is accepted and the extra bytes are ignored; a shorter one fails before
    // anything is read.
    if (address == nullptr || length < kAddressLength) return WSAEFAULT;
    std::memcpy(&host, address, kAddressLength);
    if (host.sin_family != AF_INET) return WSAEAFNOSUPPORT;
    return 0;
}

// `length` is both input and output: room for 128 bytes comes back as 16. On WSAEFAULT neither the
// buffer nor the length is touched.
int FromHostAddress(const sockaddr_in& host, void* address, int* length) {
    if (address == nullptr || length == nullptr || *length < kAddressLength) return WSAEFAULT;
    std::memcpy(address, &host, kAddressLength);
    *length = kAddressLength;
    return 0;
}

// Outcomes of a non-blocking connect that Windows reports through FD_CONNECT, even when
// the host knows them at once (a refusal on loopback, an unreachable network).
bool IsLateConnectOutcome(int error) {
    return error == ECONNREFUSED || error == ENETUNREACH || error == EHOSTUNREACH ||
           error == ETIMEDOUT;
}

// Gives the host's number for an option at the SOL_SOCKET level, which is the level both callers
// pass. False leaves `name` as it was.
bool HostOption(SocketOption option, int& name) {
    switch (option) {
        case SocketOption::ReuseAddress:
            name = SO_REUSEADDR;
            return true;
        case SocketOption::SendBuffer:
            name = SO_SNDBUF;
            return true;
        case SocketOption::ReceiveBuffer:
            name = SO_RCVBUF;
            return true;
        case SocketOption::Error:
            name = SO_ERROR;
            return true;
        case SocketOption::Type:
            name = SO_TYPE;
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<HostSocket> HostSocket::Open(UINT_PTR handle, int& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = LastError();
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<HostSocket>(new HostSocket(fd, handle));
}

HostSocket::HostSocket(int fd, UINT_PTR handle) : fd_(fd), handle_(handle) {}

HostSocket::~HostSocket() {
    // The watch has to end before the fd is closed: the host may give the same number to the next
    // descriptor, and the loop would then report that one's events here.
    StopWatching();
    ::close(fd_);
}

int HostSocket::Bind(const void* address, int length) {
    sockaddr_in host{};
    if (int error = ToHostAddress(address, length, host)) return error;
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&host), sizeof host) != 0) {
        return LastError();
    }
    return 0;
}

int HostSocket::Listen(int backlog) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // getsockname succeeds on an unbound socket too and reports port 0, whereas a bind to port 0
    // has already been given a real port by now.
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return LastError();
    // The host would bind an unbound socket itself; Windows refuses.
    if (local.sin_port == 0) return WSAEINVAL;
    if (::listen(fd_, backlog) != 0) return LastError();
    phase_ = Phase::Listening;
    acceptArmed_ = true;
    Refresh();
    return 0;
}

int HostSocket::Connect(const void* address, int length) {
    sockaddr_in host{};
    if (int error = ToHostAddress(address, length, host)) return error;
    // The host would connect to itself; Windows refuses the "any" address.
    if (host.sin_addr.s_addr == htonl(INADDR_ANY)) return WSAEADDRNOTAVAIL;
    // Forgets the outcome of an earlier attempt, so that SO_ERROR does not report it for this one.
    connectError_ = 0;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&host), sizeof host) == 0) {
        phase_ = Phase::Connected;
        if (!nonBlocking_) return 0;
        // The host connected at once, but a non-blocking caller expects WSAEWOULDBLOCK and then a
        // message. FD_CONNECT is posted here, ahead of FD_WRITE, which has to come through the
        // loop.
        Post(FD_CONNECT, 0);
        writeArmed_ = true;
        Refresh();
        return WSAEWOULDBLOCK;
    }
    // Kept in a local because the calls below may change errno.
    const int hostError = errno;
    if (nonBlocking_ && hostError == EINPROGRESS) {
        // Refresh now waits for the fd to become writable, which is how the host signals that the
        // attempt has ended, well or badly.
        phase_ = Phase::Connecting;
        Refresh();
        return WSAEWOULDBLOCK;
    }
    if (nonBlocking_ && IsLateConnectOutcome(hostError)) {
        // The host has handed this error over as connect's own result, so it is kept here for
        // GetOption to report. The phase does not become Connecting, since no attempt is left to
        // wait for.
        connectError_ = WinSockErrorFromErrno(hostError);
        Post(FD_CONNECT, connectError_);
        return WSAEWOULDBLOCK;
    }
    return WinSockErrorFromErrno(hostError);
}

std::unique_ptr<HostSocket> HostSocket::Accept(UINT_PTR newHandle, void* address, int* length,
                                               int& error) {
    if (phase_ != Phase::Listening) {
        error = WSAEINVAL;
        return nullptr;
    }
    // Checked before accept4, so that a bad buffer does not cost the caller a waiting connection.
    if (address != nullptr && (length == nullptr || *length < kAddressLength)) {
        error = WSAEFAULT;
        return nullptr;
    }
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // Linux does not pass the listener's non-blocking flag on to an accepted fd, so it is asked
    // for again here.
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                             SOCK_CLOEXEC | (nonBlocking_ ? SOCK_NONBLOCK : 0));
    // Taken before Refresh, whose calls may change errno. The re-arming below happens on failure
    // as well, so a WSAEWOULDBLOCK answer is still followed by FD_ACCEPT when a connection
    // arrives.
    error = fd < 0 ? LastError() : 0;
    acceptArmed_ = true;
    Refresh();
    if (fd < 0) return nullptr;

    std::unique_ptr<HostSocket> accepted(new HostSocket(fd, newHandle));
    // Set before Select, which arms FD_WRITE only for a socket that is already Connected.
    accepted->phase_ = Phase::Connected;
    accepted->nonBlocking_ = nonBlocking_;
    if (address != nullptr) FromHostAddress(peer, address, length);
    if (window_ != nullptr) accepted->Select(window_, message_, events_);
    return accepted;
}

Transfer HostSocket::Send(const void* data, int length, int flags) {
    if (length < 0 || (data == nullptr && length > 0)) return {-1, WSAEFAULT};
    if ((flags & ~kOutOfBand) != 0) return {-1, WSAEOPNOTSUPP};
    // The host would hold the bytes until the connection is made; Windows refuses them.
    if (phase_ == Phase::Connecting) {
        // The attempt may have succeeded before the loop had a chance to report it. Finishing it
        // here posts FD_CONNECT now, and the new phase keeps OnReady from posting it a second
        // time.
        if (!ConnectionMade()) return {-1, WSAENOTCONN};
        FinishConnect();
        Refresh();
    }
    // MSG_NOSIGNAL turns a send to a closed connection into an error return; without it the host
    // would raise SIGPIPE, which ends the process by default.
    const ssize_t sent = ::send(fd_, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    if (sent >= 0) return {static_cast<int>(sent), 0};
    const int error = LastError();
    // Only a send that took nothing arms FD_WRITE. After a partial one, say 4000 of 10000 bytes,
    // the caller sends the rest and meets WSAEWOULDBLOCK if the host is still full.
    if (error == WSAEWOULDBLOCK) {
        writeArmed_ = true;
        Refresh();
    }
    return {-1, error};
}

Transfer HostSocket::Receive(void* data, int length, int flags) {
    if (length < 0 || (data == nullptr && length > 0)) return {-1, WSAEFAULT};
    if ((flags & ~(kOutOfBand | kPeek)) != 0) return {-1, WSAEOPNOTSUPP};
    // Out-of-band data skips the buffer and goes straight to the host. The result, error included,
    // is complete before RearmRead makes host calls of its own.
    const Transfer result = (flags & kOutOfBand) != 0
                                ? HostReceive(data, length, flags)
                                : BufferedReceive(static_cast<char*>(data), length, flags);
    RearmRead();
    return result;
}

Transfer HostSocket::HostReceive(void* data, int length, int flags) {
    const ssize_t received = ::recv(fd_, data, static_cast<size_t>(length), flags);
    return received >= 0 ? Transfer{static_cast<int>(received), 0} : Transfer{-1, LastError()};
}

// Serves the caller from received_ and asks the host only when that is empty. One call never joins
// old and new bytes: with 100 buffered, a request for 300 returns 100. A peek leaves receivedAt_
// in place, so the next receive gives the same bytes.
Transfer HostSocket::BufferedReceive(char* data, int length, int flags) {
    if (length == 0) return {0, 0};
    if (Buffered() == 0) {
        if (!received_) received_ = std::make_unique<char[]>(kReceiveChunk);
        const Transfer filled = HostReceive(received_.get(), kReceiveChunk, 0);
        // Zero is the peer's close and −1 an error; both pass through, and the buffer stays empty.
        if (filled.count <= 0) return filled;
        receivedAt_ = 0;
        receivedEnd_ = static_cast<size_t>(filled.count);
    }
    const size_t count = std::min(static_cast<size_t>(length), Buffered());
    std::memcpy(data, received_.get() + receivedAt_, count);
    if ((flags & kPeek) == 0) receivedAt_ += count;
    return {static_cast<int>(count), 0};
}

int HostSocket::BytesWaiting(unsigned long& count) const {
    // What one receive gives: the bytes taken from the host already, else what the host
    // holds, up to one chunk.
    if (Buffered() > 0) {
        count = Buffered();
        return 0;
    }
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0) return LastError();
    count =
        std::min(static_cast<unsigned long>(waiting), static_cast<unsigned long>(kReceiveChunk));
    return 0;
}

int HostSocket::SetNonBlocking(bool nonBlocking) {
    // Notifications depend on calls that do not block, so the selection has to be ended first,
    // with Select and `events` 0.
    if (!nonBlocking && window_ != nullptr) return WSAEINVAL;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0) return LastError();
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(fd_, F_SETFL, wanted) != 0) return LastError();
    nonBlocking_ = nonBlocking;
    return 0;
}

int HostSocket::SetOption(SocketOption option, const void* value, int length) {
    int name = 0;
    if (!HostOption(option, name)) return WSAENOPROTOOPT;
    // These two can only be read.
    if (option == SocketOption::Error || option == SocketOption::Type) return WSAENOPROTOOPT;
    if (value == nullptr || length < static_cast<int>(sizeof(int))) return WSAEFAULT;
    int number = 0;
    std::memcpy(&number, value, sizeof number);
    if (::setsockopt(fd_, SOL_SOCKET, name, &number, sizeof number) != 0) return LastError();
    return 0;
}

int HostSocket::GetOption(SocketOption option, void* value, int* length) const {
    int name = 0;
    if (!HostOption(option, name)) return WSAENOPROTOOPT;
    if (value == nullptr || length == nullptr || *length < static_cast<int>(sizeof(int))) {
        return WSAEFAULT;
    }
    int number = 0;
    socklen_t numberLength = sizeof number;
    if (::getsockopt(fd_, SOL_SOCKET, name, &number, &numberLength) != 0) return LastError();
    if (option == SocketOption::Error) {
        // A pending host error comes first; reading SO_ERROR clears it on the host. Otherwise the
        // answer is the outcome Connect recorded, or 0.
        number = number != 0 ? WinSockErrorFromErrno(number) : connectError_;
    }
    // The host keeps twice the size asked for (for its own bookkeeping) and says so.
    if (option == SocketOption::SendBuffer || option == SocketOption::ReceiveBuffer) {
        // A size set to 8192 is reported by the host as 16384 and given back as 8192.
        number /= 2;
    }
    std::memcpy(value, &number, sizeof number);
    *length = sizeof number;
    return 0;
}

int HostSocket::LocalName(void* address, int* length) const {
    sockaddr_in host{};
    socklen_t hostLength = sizeof host;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&host), &hostLength) != 0) {
        return LastError();
    }
    return FromHostAddress(host, address, length);
}

int HostSocket::PeerName(void* address, int* length) const {
    sockaddr_in host{};
    socklen_t hostLength = sizeof host;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&host), &hostLength) != 0) {
        return LastError();
    }
    return FromHostAddress(host, address, length);
}

// Replaces any earlier selection. Ending it with `events` 0 leaves the socket non-blocking, but
// SetNonBlocking(false) is then allowed again.
int HostSocket::Select(HWND window, UINT message, long events) {
    if (events != 0 && window == nullptr) return WSAEINVAL;
    if (int error = SetNonBlocking(true)) return error;
    // Has to precede the change of loop_, because watch_ is an id of the loop it was made on.
    StopWatching();
    window_ = events != 0 ? window : nullptr;
    message_ = message;
    events_ = events;
    loop_ = &RunLoop::Current();
    // What holds already is posted: waiting data, a waiting connection, room to write on
    // a connection, a close.
    readArmed_ = true;
    acceptArmed_ = true;
    writeArmed_ = phase_ == Phase::Connected;
    closeSeen_ = false;
    Refresh();
    return 0;
}

// Does nothing for an event that is not selected, so callers change phase and flags without asking
// first. The message carries the socket handle as wParam, and the event and error as the low and
// high words of lParam.
void HostSocket::Post(long event, int error) const {
    if (!Selected(event)) return;
    PostMessageW(window_, message_, handle_,
                 WSAMAKESELECTREPLY(static_cast<WORD>(event), static_cast<WORD>(error)));
}

void HostSocket::RearmRead() {
    readArmed_ = true;
    if (window_ == nullptr || phase_ != Phase::Connected) return;
    unsigned long waiting = 0;
    // Bytes already in received_ no longer make the fd readable, so the loop would not report
    // them; they are announced from here.
    if (Selected(FD_READ) && BytesWaiting(waiting) == 0 && waiting > 0) {
        Post(FD_READ, 0);
        readArmed_ = false;
    }
    Refresh();
}

void HostSocket::OnReady(FdEvents ready) {
    // A hang-up counts as readable and as writable, so it ends a pending connection attempt and
    // lets CheckReadable find the close.
    const bool readable = Any(ready, FdEvents::Readable | FdEvents::Closed);
    const bool writable = Any(ready, FdEvents::Writable | FdEvents::Closed);
    switch (phase_) {
        case Phase::Connecting:
            if (writable) FinishConnect();
            break;
        case Phase::Listening:
            if (readable && acceptArmed_) {
                // Connections still waiting keep the fd readable; the cleared flag holds back
                // further messages until Accept sets it.
                acceptArmed_ = false;
                Post(FD_ACCEPT, 0);
            }
            break;
        case Phase::Connected:
            if (readable && readArmed_ && !closeSeen_) CheckReadable();
            if (writable && writeArmed_) {
                writeArmed_ = false;
                Post(FD_WRITE, 0);
            }
            break;
        case Phase::Idle:
            break;
    }
    Refresh();
}

// The host names a peer only once the connection exists, so this tells a finished attempt from a
// pending one without consuming SO_ERROR.
bool HostSocket::ConnectionMade() const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

// Callers run Refresh afterwards, since the phase decides what is watched.
void HostSocket::FinishConnect() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
        // Idle drops the watch and leaves the socket open for another Connect.
        phase_ = Phase::Idle;
        Post(FD_CONNECT, WinSockErrorFromErrno(error));
        return;
    }
    phase_ = Phase::Connected;
    Post(FD_CONNECT, 0);
    writeArmed_ = true;
}

// Tells data from a close, since both make the fd readable. Data, buffered or on the host, takes
// FD_READ and delays FD_CLOSE; with none, a one-byte peek returns 0 for a close or fails with the
// reset's error. EAGAIN and EINTR change nothing, so the check stays armed.
void HostSocket::CheckReadable() {
    unsigned long waiting = 0;
    if (BytesWaiting(waiting) == 0 && waiting > 0) {
        // Without FD_READ selected the data blocks the close from being seen until a
        // receive re-arms the check.
        readArmed_ = false;
        Post(FD_READ, 0);
        return;
    }
    char probe;
    const ssize_t peeked = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0) {
        readArmed_ = false;
        Post(FD_READ, 0);
    } else if (peeked == 0) {
        closeSeen_ = true;
        Post(FD_CLOSE, 0);
    } else if (errno != EAGAIN && errno != EINTR) {
        closeSeen_ = true;
        Post(FD_CLOSE, LastError());
    }
}

void HostSocket::Refresh() {
    FdEvents wanted = FdEvents::None;
    if (window_ != nullptr) {
        switch (phase_) {
            case Phase::Connecting:
                // Watched whatever events are selected, because the phase has to move on when the
                // attempt ends.
                wanted = FdEvents::Writable;
                break;
            case Phase::Listening:
                if (acceptArmed_ && Selected(FD_ACCEPT)) wanted = FdEvents::Readable;
                break;
            case Phase::Connected:
                // FD_CLOSE needs readability as well, since the end of the stream shows up as a
                // readable fd.
                if (readArmed_ && !closeSeen_ && Selected(FD_READ | FD_CLOSE)) {
                    wanted = wanted | FdEvents::Readable;
                }
                if (writeArmed_ && Selected(FD_WRITE)) wanted = wanted | FdEvents::Writable;
                break;
            case Phase::Idle:
                break;
        }
    }
    // A hang-up is reported whatever is asked for: nothing wanted means no watch at all.
    if (wanted == FdEvents::None) {
        StopWatching();
    } else if (watch_ == 0) {
        // loop_ is set by now: something is wanted only while window_ is set, and Select sets
        // both.
        watch_ = loop_->WatchFd(fd_, wanted, [this](FdEvents ready) { OnReady(ready); });
    } else if (wanted != watching_) {
        loop_->UpdateWatch(watch_, wanted);
    }
    watching_ = wanted;
}

// May be called with no watch, even before the first Select, when loop_ is still null.
void HostSocket::StopWatching() {
    if (watch_ != 0) loop_->UnwatchFd(watch_);
    watch_ = 0;
    watching_ = FdEvents::None;
}

}  // namespace lumeno::win32::ws2_32
