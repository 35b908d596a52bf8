// One host socket behind a Windows socket handle, and its WSAAsyncSelect notifications.
//
// The host side of WinSock2.h: every call returns 0 or a Windows Sockets error number
// (never touching the last error), addresses are the bytes of a Windows sockaddr_in
// (the host's IPv4 layout is the same). This header names nothing of the host's socket
// headers nor of WinSock2.h, so both sides can include it.
//
// Notifications: once selected, the socket watches its fd on the selecting thread's run
// loop only while an armed event can happen, and posts each event once per arming:
//   FD_CONNECT  the outcome of a connection attempt, once;
//   FD_WRITE    when the connection is made (or accepted, or selected while connected),
//               and when space is back after a send answered WSAEWOULDBLOCK;
//   FD_READ     when data waits; re-armed by every receive (posted again at once if data
//               is left);
//   FD_ACCEPT   when a connection waits; re-armed by every accept;
//   FD_CLOSE    once the data before the peer's close has been read: error 0 for a close,
//               the reset's error otherwise.
// An event that is not selected is consumed silently, so the fd never keeps the loop busy.
//
// Thread: a selected socket is used on the thread that selected it (its run loop); the
// destructor stops the watch, so it runs there too.
#pragma once

#include <memory>

#include "win32/WinTypes.h"
#include "win32/base/RunLoop.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32::ws2_32 {

// The socket options the layer knows, named apart from either side's numbers.
enum class SocketOption { ReuseAddress, SendBuffer, ReceiveBuffer, Error, Type };

// A call that moves bytes: the count, or −1 with a Windows Sockets error number.
struct Transfer {
    int count;
    int error;
};

class HostSocket {
public:
    // Flags that send and recv pass on; their Windows and host values are the same
    // (MSG_OOB 1, MSG_PEEK 2).
    static constexpr int kOutOfBand = 0x1;
    static constexpr int kPeek = 0x2;
    static constexpr int kReceiveChunk = 16384;

    // A blocking IPv4 stream socket whose notifications carry `handle`; null with `error`
    // set when the host refuses.
    static std::unique_ptr<HostSocket> Open(UINT_PTR handle, int& error);
    ~HostSocket();
    HostSocket(const HostSocket&) = delete;
    HostSocket& operator=(const HostSocket&) = delete;

    int Bind(const void* address, int length);
    // Only a bound socket listens (WSAEINVAL otherwise), as on Windows.
    int Listen(int backlog);
    // Non-blocking: WSAEWOULDBLOCK for every attempt that is not refused at once (a
    // malformed address, the "any" address: WSAEADDRNOTAVAIL); the outcome follows as
    // FD_CONNECT (refusals and unreachable hosts too).
    int Connect(const void* address, int length);
    // The accepted socket carries `newHandle`, the listener's blocking mode and selection.
    std::unique_ptr<HostSocket> Accept(UINT_PTR newHandle, void* address, int* length, int& error);
    // WSAENOTCONN while a connection attempt is still going on.
    Transfer Send(const void* data, int length, int flags);
    // Data comes from the host in chunks of up to kReceiveChunk bytes, so that small
    // receives cost no host call each.
    Transfer Receive(void* data, int length, int flags);

    // FIONREAD: what one receive can give (Windows' meaning), not more than a chunk.
    int BytesWaiting(unsigned long& count) const;
    // Turning non-blocking mode off fails with WSAEINVAL while a selection is in effect.
    int SetNonBlocking(bool nonBlocking);
    int SetOption(SocketOption option, const void* value, int length);
    int GetOption(SocketOption option, void* value, int* length) const;
    int LocalName(void* address, int* length) const;
    int PeerName(void* address, int* length) const;

    // WSAAsyncSelect: `events` 0 ends the notifications.
    int Select(HWND window, UINT message, long events);

private:
    enum class Phase { Idle, Connecting, Connected, Listening };

    HostSocket(int fd, UINT_PTR handle);
    void Post(long event, int error) const;
    Transfer HostReceive(void* data, int length, int flags);
    Transfer BufferedReceive(char* data, int length, int flags);
    size_t Buffered() const { return receivedEnd_ - receivedAt_; }
    bool Selected(long event) const { return window_ != nullptr && (events_ & event) != 0; }
    // Re-arms the FD_READ condition after a receive: posted at once when data is left.
    void RearmRead();
    void OnReady(FdEvents ready);
    bool ConnectionMade() const;
    // The outcome of a connection attempt: the phase after it, FD_CONNECT, FD_WRITE armed.
    void FinishConnect();
    void CheckReadable();
    // Watches the fd for exactly the armed events that can still happen.
    void Refresh();
    void StopWatching();

    int fd_;
    UINT_PTR handle_;
    Phase phase_ = Phase::Idle;
    bool nonBlocking_ = false;
    // An outcome of a connection attempt that the host gave at once; SO_ERROR reads it.
    int connectError_ = 0;
    // Bytes taken from the host and not yet received by the caller.
    std::unique_ptr<char[]> received_;
    size_t receivedAt_ = 0;
    size_t receivedEnd_ = 0;

    HWND window_ = nullptr;
    UINT message_ = 0;
    long events_ = 0;
    bool readArmed_ = true;
    bool acceptArmed_ = true;
    bool writeArmed_ = false;
    bool closeSeen_ = false;
    RunLoop* loop_ = nullptr;
    WatchId watch_ = 0;
    FdEvents watching_ = FdEvents::None;
};

}  // namespace lumeno::win32::ws2_32
