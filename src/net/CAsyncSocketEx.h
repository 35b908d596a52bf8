// An event-driven IPv4 stream socket for the user-interface thread: Windows Sockets'
// notifications (WSAAsyncSelect, WSAAsyncGetHostByName) become calls of the On…Event
// handlers, which a derived class overrides (they do nothing here).
//
// Each thread that owns sockets has one hidden helper window (CAsyncSocketExHelperWindow);
// a socket is registered in that window's table, and its slot selects the message its
// notifications arrive on (1026 + slot); host-name lookups complete on message 1025. The
// thread registry (CAsyncSocketExHelperWindow::AttachThread) gives each thread its window
// while any of its sockets exist.
//
// State: closed (no handle, slot −1) after construction and Close; open after Create;
// connecting after Connect — looking the host up (a lookup pending) or connecting;
// connected once OnConnectEvent(0) came. Closing keeps the thread's entry; only the
// destructor releases it.
//
// Errors: false or SOCKET_ERROR with the last error set (WSAEALREADY for Create on an open
// socket, WSANOTINITIALISED when the thread's window cannot be made, WSAEINVAL for Bind
// with text that is not a dotted address, else what Windows Sockets set); asynchronous
// failures arrive as the handlers' error argument (a Windows Sockets error number).
//
// Thread: a socket is used only on the thread that created it; its handlers run there,
// from that thread's message loop. Windows Sockets must have been started (WSAStartup).
#pragma once

#include <memory>

#include "win32/Windows.h"

struct SocketThreadEntry;

class CAsyncSocketEx {
public:
    // The events Create selects: read, write, out-of-band, accept, connect, close.
    static constexpr long kAllEvents =
        FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

    CAsyncSocketEx();
    virtual ~CAsyncSocketEx();
    CAsyncSocketEx(const CAsyncSocketEx&) = delete;
    CAsyncSocketEx& operator=(const CAsyncSocketEx&) = delete;

    // A new socket, registered with this thread's helper window, selecting every event
    // and bound to any local address at a port the system chooses.
    BOOL Create();
    BOOL SelectEvents(long lEvent);
    // A null address is any address; text must be a dotted IPv4 address.
    BOOL Bind(UINT nSocketPort, LPCWSTR lpszSocketAddress);
    // On success `rConnectedSocket` (closed before) holds the new connection, registered
    // with this thread's window and selecting this socket's events.
    virtual BOOL Accept(CAsyncSocketEx& rConnectedSocket, SOCKADDR* lpSockAddr = nullptr,
                        int* lpSockAddrLen = nullptr);
    // Closes the socket and cancels a pending lookup; notifications already posted for it
    // are dropped when they arrive.
    virtual void Close();
    // A plain non-blocking connect: TRUE only when it reported no error.
    virtual BOOL ConnectAddress(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    // A dotted address connects at once; a name is looked up first, without blocking:
    // TRUE with WSAEWOULDBLOCK as the last error, the outcome in OnConnectEvent.
    virtual BOOL Connect(LPCWSTR lpszHostAddress, UINT nHostPort);
    virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);

    // The helper window of the socket's thread, or null before the socket was created.
    HWND GetHelperWindow() const;
    SOCKET GetSocketHandle() const { return m_socket; }
    int GetSlotIndex() const { return m_slot; }

    // Handlers of the notifications; `nErrorCode` 0 or a Windows Sockets error number.
    virtual void OnAcceptEvent(int nErrorCode);
    virtual void OnCloseEvent(int nErrorCode);
    virtual void OnConnectEvent(int nErrorCode);
    virtual void OnReadEvent(int nErrorCode);
    virtual void OnWriteEvent(int nErrorCode);

private:
    friend class CAsyncSocketExHelperWindow;

    bool AttachToThread();
    // The lookup's answer: connect to its first address (message 1025).
    void OnLookupDone(int error);

    SOCKET m_socket = INVALID_SOCKET;
    int m_slot = -1;
    long m_events = 0;
    std::unique_ptr<char[]> m_lookupBuffer;  // MAXGETHOSTSTRUCT bytes while a lookup runs
    HANDLE m_lookupRequest = nullptr;
    u_short m_lookupPort = 0;
    SocketThreadEntry* m_threadEntry = nullptr;
};
