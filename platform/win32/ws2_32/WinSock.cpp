// The Windows Sockets calls: argument checks and Windows numbers here, the host's work in
// HostSocket and the lookups in AsyncLookups.
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>

#include "win32/kernel32/WinError.h"
#include "win32/ws2_32/AsyncLookups.h"
#include "win32/ws2_32/HostSocket.h"
#include "win32/ws2_32/SocketTable.h"
#include "win32/ws2_32/WinSock2.h"

using lumeno::win32::ws2_32::AsyncLookups;
using lumeno::win32::ws2_32::HostSocket;
using lumeno::win32::ws2_32::SocketOption;
using lumeno::win32::ws2_32::SocketTable;
using lumeno::win32::ws2_32::Transfer;

namespace {

// The major version is in the low byte and the minor in the high one: 2.2.
constexpr WORD kHighestVersion = 0x0202;
// Startups not yet matched by a cleanup; the socket calls work only while it is above 0.
std::atomic<int> startups{0};

// Stores the error and returns SOCKET_ERROR, so a caller can report a failure in one return
// statement.
int Fail(int error) {
    SetLastError(static_cast<DWORD>(error));
    return SOCKET_ERROR;
}

int Result(int error) { return error == 0 ? 0 : Fail(error); }

SOCKET FailSocket(int error) {
    SetLastError(static_cast<DWORD>(error));
    return INVALID_SOCKET;
}

// Sets the last error itself, so callers only have to return their own failure value.
bool Started() {
    if (startups.load() > 0) return true;
    SetLastError(WSANOTINITIALISED);
    return false;
}

// The open socket behind `s`, or null with the last error set.
std::shared_ptr<HostSocket> Socket(SOCKET s) {
    if (!Started()) return nullptr;
    auto socket = SocketTable::Find(s);
    if (!socket) SetLastError(WSAENOTSOCK);
    return socket;
}

int Count(const Transfer& transfer) {
    return transfer.count >= 0 ? transfer.count : Fail(transfer.error);
}

// Windows option numbers differ from the host's, so they are turned into SocketOption here and
// into host numbers in HostSocket. A level other than SOL_SOCKET gives WSAEINVAL, an unknown name
// WSAENOPROTOOPT.
std::optional<SocketOption> OptionOf(int level, int name, int& error) {
    error = 0;
    if (level != SOL_SOCKET) {
        error = WSAEINVAL;
        return std::nullopt;
    }
    switch (name) {
        case SO_REUSEADDR:
            return SocketOption::ReuseAddress;
        case SO_SNDBUF:
            return SocketOption::SendBuffer;
        case SO_RCVBUF:
            return SocketOption::ReceiveBuffer;
        case SO_ERROR:
            return SocketOption::Error;
        case SO_TYPE:
            return SocketOption::Type;
        default:
            error = WSAENOPROTOOPT;
            return std::nullopt;
    }
}

// A request above 2.2 is lowered to it: 0x0003 (3.0) and 0x0302 (2.3) both give 0x0202, while
// 0x0101 (1.1) is granted as asked.
WORD GrantedVersion(WORD requested) {
    const int major = LOBYTE(requested);
    const int minor = HIBYTE(requested);
    if (major > 2 || (major == 2 && minor > 2)) return kHighestVersion;
    return requested;
}

}  // namespace

// Errors are returned directly and not stored as the last error. A failed call does not count as a
// startup, so it needs no WSACleanup.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    if (LOBYTE(wVersionRequested) < 1) return WSAVERNOTSUPPORTED;
    if (lpWSAData == nullptr) return WSAEFAULT;
    *lpWSAData = WSADATA{};
    lpWSAData->wVersion = GrantedVersion(wVersionRequested);
    lpWSAData->wHighVersion = kHighestVersion;
    std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
    std::strcpy(lpWSAData->szSystemStatus, "Running");
    startups.fetch_add(1);
    return 0;
}

int WSACleanup() {
    int current = startups.load();
    do {
        // A failed exchange reloads `current`, so zero is tested again on each round and the count
        // cannot drop below it.
        if (current == 0) return Fail(WSANOTINITIALISED);
    } while (!startups.compare_exchange_weak(current, current - 1));
    // `current` still holds the count before the decrement, so 1 means this was the last cleanup.
    // The vector RemoveAll returns is dropped at once, which closes each socket that no running
    // call still holds.
    if (current == 1) {
        SocketTable::RemoveAll();
        AsyncLookups::CancelAll();
    }
    return 0;
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }

void WSASetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }

SOCKET socket(int af, int type, int protocol) {
    if (!Started()) return INVALID_SOCKET;
    if (af != AF_INET) return FailSocket(WSAEAFNOSUPPORT);
    if (type != SOCK_STREAM) return FailSocket(WSAESOCKTNOSUPPORT);
    if (protocol != 0 && protocol != IPPROTO_TCP) return FailSocket(WSAEPROTONOSUPPORT);
    // Taken before the socket exists, since its notifications carry the number. If Open fails the
    // number is simply skipped.
    const SOCKET handle = SocketTable::NewHandle();
    int error = 0;
    std::unique_ptr<HostSocket> host = HostSocket::Open(handle, error);
    if (!host) return FailSocket(error);
    SocketTable::Insert(handle, std::move(host));
    return handle;
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
    auto socket = Socket(s);
    return socket ? Result(socket->Bind(name, namelen)) : SOCKET_ERROR;
}

int listen(SOCKET s, int backlog) {
    auto socket = Socket(s);
    return socket ? Result(socket->Listen(backlog)) : SOCKET_ERROR;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
    auto socket = Socket(s);
    if (!socket) return INVALID_SOCKET;
    const SOCKET handle = SocketTable::NewHandle();
    int error = 0;
    // The new socket takes over the listener's selection inside Accept, so it needs its own handle
    // by then.
    std::unique_ptr<HostSocket> accepted = socket->Accept(handle, addr, addrlen, error);
    if (!accepted) return FailSocket(error);
    SocketTable::Insert(handle, std::move(accepted));
    return handle;
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
    auto socket = Socket(s);
    return socket ? Result(socket->Connect(name, namelen)) : SOCKET_ERROR;
}

int send(SOCKET s, const char* buf, int len, int flags) {
    auto socket = Socket(s);
    return socket ? Count(socket->Send(buf, len, flags)) : SOCKET_ERROR;
}

int recv(SOCKET s, char* buf, int len, int flags) {
    auto socket = Socket(s);
    return socket ? Count(socket->Receive(buf, len, flags)) : SOCKET_ERROR;
}

int closesocket(SOCKET s) {
    if (!Started()) return SOCKET_ERROR;
    // The removed reference is dropped here, which closes the host socket unless another call
    // still holds it. A second close of the same handle gives WSAENOTSOCK.
    return SocketTable::Remove(s) ? 0 : Fail(WSAENOTSOCK);
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    auto socket = Socket(s);
    if (!socket) return SOCKET_ERROR;
    if (argp == nullptr) return Fail(WSAEFAULT);
    if (cmd == FIONREAD) return Result(socket->BytesWaiting(*argp));
    // Any non-zero value turns non-blocking mode on; turning it off fails while WSAAsyncSelect is
    // in effect.
    if (cmd == FIONBIO) return Result(socket->SetNonBlocking(*argp != 0));
    return Fail(WSAEINVAL);
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    auto socket = Socket(s);
    if (!socket) return SOCKET_ERROR;
    int error = 0;
    const auto option = OptionOf(level, optname, error);
    return option ? Result(socket->SetOption(*option, optval, optlen)) : Fail(error);
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
    auto socket = Socket(s);
    if (!socket) return SOCKET_ERROR;
    int error = 0;
    const auto option = OptionOf(level, optname, error);
    return option ? Result(socket->GetOption(*option, optval, optlen)) : Fail(error);
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
    auto socket = Socket(s);
    return socket ? Result(socket->LocalName(name, namelen)) : SOCKET_ERROR;
}

int getpeername(SOCKET s, sockaddr* name, int* namelen) {
    auto socket = Socket(s);
    return socket ? Result(socket->PeerName(name, namelen)) : SOCKET_ERROR;
}

u_short htons(u_short hostshort) {
    // Swaps the two bytes whatever the machine's order, which suits a little-endian one: 0x1234
    // becomes 0x3412.
    return static_cast<u_short>(((hostshort & 0xFF) << 8) | ((hostshort >> 8) & 0xFF));
}

// Swapping is its own inverse, so one function serves both directions.
u_short ntohs(u_short netshort) { return htons(netshort); }

u_long htonl(u_long hostlong) {
    // Works on the ULONG value, so 0x7F000001 becomes 0x0100007F.
    const auto value = static_cast<ULONG>(hostlong);
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) |
           ((value >> 24) & 0xFF);
}

u_long ntohl(u_long netlong) { return htonl(netlong); }

unsigned long inet_addr(const char* cp) {
    if (cp == nullptr) return INADDR_NONE;
    // One to four parts, each decimal, octal (leading 0) or hexadecimal (leading 0x); the
    // last part fills the bytes that are left: a, a.b (8.24 bits), a.b.c (8.8.16), a.b.c.d.
    ULONG parts[4];
    int count = 0;
    const char* p = cp;
    for (;;) {
        int base = 10;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p += 2;
        } else if (p[0] == '0' && p[1] >= '0' && p[1] <= '9') {
            base = 8;
        }
        unsigned long long part = 0;
        int digits = 0;
        for (;; ++p, ++digits) {
            int digit;
            if (*p >= '0' && *p <= '9') {
                digit = *p - '0';
            } else if (base == 16 && ((*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F'))) {
                // Setting bit 0x20 makes the letter lower case: 'B' becomes 'b', which gives 11.
                digit = (*p | 0x20) - 'a' + 10;
            } else {
                break;
            }
            // Rejects "08", where the leading zero has chosen octal.
            if (digit >= base) return INADDR_NONE;
            part = part * base + digit;
            // Checked after each digit, so `part` stays within 32 bits and the next multiplication
            // cannot overflow its 64.
            if (part > 0xFFFFFFFFull) return INADDR_NONE;
        }
        // No digits means an empty string, a bare "0x" or two dots in a row; count 4 means a fifth
        // part.
        if (digits == 0 || count == 4) return INADDR_NONE;
        parts[count++] = static_cast<ULONG>(part);
        if (*p != '.') break;
        ++p;
    }
    // A space or tab ends the address and whatever follows is ignored; any other character makes
    // it invalid.
    if (*p != '\0' && *p != ' ' && *p != '\t') return INADDR_NONE;
    // Each part but the last is one byte; the last fills the bytes that are left.
    ULONG address = 0;
    for (int i = 0; i < count - 1; ++i) {
        if (parts[i] > 0xFF) return INADDR_NONE;
        address |= parts[i] << (8 * (3 - i));
    }
    // Two parts leave 24 bits for the last, four leave 8. A single part has all 32 and skips the
    // test below, because the digit loop has already limited it.
    const int lastBits = 8 * (4 - (count - 1));
    if (lastBits < 32 && parts[count - 1] >= (1ul << lastBits)) return INADDR_NONE;
    address |= parts[count - 1];
    return htonl(address);
}

int WSAAsyncSelect(SOCKET s, HWND hWnd, u_int wMsg, long lEvent) {
    auto socket = Socket(s);
    return socket ? Result(socket->Select(hWnd, wMsg, lEvent)) : SOCKET_ERROR;
}

HANDLE WSAAsyncGetHostByName(HWND hWnd, u_int wMsg, const char* name, char* buf, int buflen) {
    if (!Started()) return nullptr;
    int error = 0;
    HANDLE request = AsyncLookups::Start(hWnd, wMsg, name, buf, buflen, error);
    // Called only to store the error; the failure value here is the null handle.
    if (request == nullptr) Fail(error);
    return request;
}

int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle) {
    if (!Started()) return SOCKET_ERROR;
    return Result(AsyncLookups::Cancel(hAsyncTaskHandle));
}
