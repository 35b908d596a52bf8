/*
 * Carries a stream socket from creation to close and turns Windows Sockets' window messages into
 * handler calls. A socket first joins its thread's entry, then gets a handle, then a slot in the
 * helper window's table, and only then selects events, because the message number is computed from
 * the slot. Numeric hosts connect directly, while names take a detour through an asynchronous
 * lookup whose answer comes back to OnLookupDone. Close undoes all but the thread entry, so the
 * object can be created again.
 */
#include "net/CAsyncSocketEx.h"

#include <cstring>
#include <string>

#include "net/CAsyncSocketExHelperWindow.h"

namespace {

// Text for Windows Sockets, in the thread's ANSI code page.
std::string Narrow(LPCWSTR text) {
    const int size = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(size - 1));
    return narrow;
}

// The address is expected in network byte order already, as inet_addr and host lookups give it;
// only the port is converted here.
sockaddr_in Ipv4Address(ULONG address, u_short port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    socketAddress.sin_addr.s_addr = address;
    return socketAddress;
}

}  // namespace

CAsyncSocketEx::CAsyncSocketEx() = default;

CAsyncSocketEx::~CAsyncSocketEx() {
    // Closing comes first because it unregisters through the helper window, which ReleaseThread
    // destroys when this was the thread's last socket. In a destructor the call reaches this
    // class's Close, not an override.
    Close();
    if (m_threadEntry != nullptr) CAsyncSocketExHelperWindow::ReleaseThread(m_threadEntry);
}

bool CAsyncSocketEx::AttachToThread() {
    // An entry already held is kept, so each socket raises the use count once, matching the single
    // release in the destructor.
    if (m_threadEntry == nullptr) m_threadEntry = CAsyncSocketExHelperWindow::AttachThread();
    return m_threadEntry != nullptr;
}

HWND CAsyncSocketEx::GetHelperWindow() const {
    return m_threadEntry != nullptr ? m_threadEntry->helper->GetHwnd() : nullptr;
}

BOOL CAsyncSocketEx::Create() {
    if (m_socket != INVALID_SOCKET) {
        WSASetLastError(WSAEALREADY);
        return FALSE;
    }
    if (!AttachToThread()) {
        WSASetLastError(WSANOTINITIALISED);
        return FALSE;
    }
    const SOCKET handle = socket(AF_INET, SOCK_STREAM, 0);
    if (handle == INVALID_SOCKET) return FALSE;
    m_socket = handle;
    if (!m_threadEntry->helper->RegisterSocket(*this)) {
        Close();
        // Set after Close, whose own calls may change the last error.
        WSASetLastError(WSAEMFILE);
        return FALSE;
    }
    // Registration has to come before this, since SelectEvents derives its message from the slot.
    if (!SelectEvents(kAllEvents) || !Bind(0, nullptr)) {
        const int error = WSAGetLastError();
        Close();
        WSASetLastError(error);
        return FALSE;
    }
    return TRUE;
}

// Slot 3, for example, gives message 1029. The socket must be registered: slot −1 would give 1025,
// the message of host lookups. The events are remembered because Accept hands them on to the new
// socket. WSAAsyncSelect also makes the socket non-blocking and replaces any earlier selection.
BOOL CAsyncSocketEx::SelectEvents(long lEvent) {
    m_events = lEvent;
    const UINT message =
        CAsyncSocketExHelperWindow::kFirstSocketMessage + static_cast<UINT>(m_slot);
    return WSAAsyncSelect(m_socket, GetHelperWindow(), message, lEvent) == 0 ? TRUE : FALSE;
}

BOOL CAsyncSocketEx::Bind(UINT nSocketPort, LPCWSTR lpszSocketAddress) {
    ULONG address = htonl(INADDR_ANY);
    if (lpszSocketAddress != nullptr) {
        address = inet_addr(Narrow(lpszSocketAddress).c_str());
        if (address == INADDR_NONE) {
            WSASetLastError(WSAEINVAL);
            return FALSE;
        }
    }
    const sockaddr_in local = Ipv4Address(address, static_cast<u_short>(nSocketPort));
    return bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 ? TRUE
                                                                                        : FALSE;
}

BOOL CAsyncSocketEx::Accept(CAsyncSocketEx& rConnectedSocket, SOCKADDR* lpSockAddr,
                            int* lpSockAddrLen) {
    if (rConnectedSocket.m_socket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    // Attaching before accept means that a failure here leaves the connection waiting in the
    // listener's queue.
    if (!rConnectedSocket.AttachToThread()) {
        WSASetLastError(WSANOTINITIALISED);
        return FALSE;
    }
    const SOCKET handle = accept(m_socket, lpSockAddr, lpSockAddrLen);
    if (handle == INVALID_SOCKET) return FALSE;
    rConnectedSocket.m_socket = handle;
    if (!rConnectedSocket.m_threadEntry->helper->RegisterSocket(rConnectedSocket)) {
        rConnectedSocket.Close();
        WSASetLastError(WSAEMFILE);
        return FALSE;
    }
    // The accepted socket would go on notifying through the listener's slot, where its
    // handle does not match and every notification would be dropped: it gets its own.
    return rConnectedSocket.SelectEvents(m_events);
}

void CAsyncSocketEx::Close() {
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        if (m_threadEntry != nullptr) m_threadEntry->helper->UnregisterSocket(*this);
        m_slot = -1;
        m_socket = INVALID_SOCKET;
    }
    m_lookupBuffer.reset();
    if (m_lookupRequest != nullptr) WSACancelAsyncRequest(m_lookupRequest);
    m_lookupRequest = nullptr;
}

// On a non-blocking socket FALSE with WSAEWOULDBLOCK is the usual result and means the attempt is
// under way; FD_CONNECT brings its outcome.
BOOL CAsyncSocketEx::ConnectAddress(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    return connect(m_socket, lpSockAddr, nSockAddrLen) != SOCKET_ERROR ? TRUE : FALSE;
}

BOOL CAsyncSocketEx::Connect(LPCWSTR lpszHostAddress, UINT nHostPort) {
    const std::string host = Narrow(lpszHostAddress != nullptr ? lpszHostAddress : u"");
    const ULONG address = inet_addr(host.c_str());
    if (address != INADDR_NONE) {
        const sockaddr_in remote = Ipv4Address(address, static_cast<u_short>(nHostPort));
        return ConnectAddress(reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    }
    // The lookup itself needs no socket, so a closed one is refused here rather than after the
    // name has been resolved.
    if (m_socket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    if (m_lookupRequest != nullptr) WSACancelAsyncRequest(m_lookupRequest);
    // Windows writes the answer into this buffer while the lookup runs, so it belongs to the
    // object and not to this call.
    m_lookupBuffer = std::make_unique<char[]>(MAXGETHOSTSTRUCT);
    m_lookupPort = static_cast<u_short>(nHostPort);
    m_lookupRequest =
        WSAAsyncGetHostByName(GetHelperWindow(), CAsyncSocketExHelperWindow::kLookupMessage,
                              host.c_str(), m_lookupBuffer.get(), MAXGETHOSTSTRUCT);
    if (m_lookupRequest == nullptr) {
        m_lookupBuffer.reset();
        return FALSE;
    }
    WSASetLastError(WSAEWOULDBLOCK);
    return TRUE;
}

void CAsyncSocketEx::OnLookupDone(int error) {
    // The request is over either way; a failed lookup's buffer stays until Close.
    m_lookupRequest = nullptr;
    if (error != 0) {
        OnConnectEvent(error);
        return;
    }
    hostent host;
    // Only the structure is copied; its pointers still lead into the lookup buffer, which must
    // therefore live until the address has been read.
    std::memcpy(&host, m_lookupBuffer.get(), sizeof host);
    if (host.h_addr_list == nullptr || host.h_addr_list[0] == nullptr) {
        OnConnectEvent(WSANO_DATA);
        return;
    }
    ULONG address;
    std::memcpy(&address, host.h_addr_list[0], sizeof address);
    const sockaddr_in remote = Ipv4Address(address, m_lookupPort);
    const BOOL connected =
        ConnectAddress(reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    // Read before the buffer is freed, so that nothing in between can change the last error.
    const int connectError = connected ? 0 : WSAGetLastError();
    m_lookupBuffer.reset();
    // WSAEWOULDBLOCK is not reported, because FD_CONNECT will call the handler with the real
    // outcome.
    if (!connected && connectError != WSAEWOULDBLOCK) OnConnectEvent(connectError);
}

int CAsyncSocketEx::Receive(void* lpBuf, int nBufLen, int nFlags) {
    return recv(m_socket, static_cast<char*>(lpBuf), nBufLen, nFlags);
}

int CAsyncSocketEx::Send(const void* lpBuf, int nBufLen, int nFlags) {
    return send(m_socket, static_cast<const char*>(lpBuf), nBufLen, nFlags);
}

void CAsyncSocketEx::OnAcceptEvent(int) {}
void CAsyncSocketEx::OnCloseEvent(int) {}
void CAsyncSocketEx::OnConnectEvent(int) {}
void CAsyncSocketEx::OnReadEvent(int) {}
void CAsyncSocketEx::OnWriteEvent(int) {}
