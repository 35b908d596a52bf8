// Windows Sockets: the calls the system makes, on real non-blocking host sockets.
//
// What stands where:
//   - IPv4 stream sockets only (AF_INET, SOCK_STREAM); other families and types fail
//     with WSAEAFNOSUPPORT / WSAESOCKTNOSUPPORT.
//   - Every call but the byte-order helpers and inet_addr fails with WSANOTINITIALISED
//     until WSAStartup has succeeded; the last WSACleanup closes every socket and cancels
//     every lookup, as Windows does.
//   - Errors are the Windows numbers (WinSockCodes.h), read with WSAGetLastError, which
//     is the thread's last error. Handles are never reused, so a stale handle fails with
//     WSAENOTSOCK.
//   - A socket blocks until ioctlsocket(FIONBIO) or WSAAsyncSelect makes it non-blocking;
//     a non-blocking connect always answers WSAEWOULDBLOCK and reports its outcome later.
//   - WSAAsyncSelect posts its notifications to the window through the selecting thread's
//     run loop with the documented re-enabling rules: FD_READ when data waits and again
//     after each recv that leaves data; FD_WRITE once the connection is made and once
//     after a send failed with WSAEWOULDBLOCK when space is back (never after a partial
//     send); FD_ACCEPT when a connection waits and again after accept; FD_CONNECT once
//     with the outcome; FD_CLOSE once the peer has closed (error 0) or reset
//     (WSAECONNRESET), and only after the data before it was read. Selecting again posts
//     what holds already. Sockets accepted inherit the listener's selection.
//   - WSAAsyncGetHostByName resolves IPv4 names through c-ares on the calling thread's run
//     loop, never blocking and without threads (hosts file, then DNS); its completion is
//     posted with the hostent written into the caller's buffer.
//   - getsockopt of SO_SNDBUF and SO_RCVBUF gives the size asked for (the host reports
//     double), as Windows does.
//   - u_long is the host's unsigned long (so that it names the same type as the host C
//     library's typedef); in_addr keeps its 32-bit layout.
//
// This header declares names the host's socket headers declare too (socket, sockaddr,
// SOL_SOCKET …): a file never includes both. win32/Windows.h gathers it unless
// WIN32_LEAN_AND_MEAN is defined, as on Windows.
//
// Thread: any thread may use a socket; a selected socket and a lookup belong to the thread
// that selected or started them (their run loop): re-enabling calls (recv, send, accept),
// closesocket and WSACancelAsyncRequest are made there.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"
#include "win32/ws2_32/WinSockCodes.h"

using u_char = unsigned char;
using u_short = unsigned short;
using u_int = unsigned int;
using u_long = unsigned long;
using SOCKET = UINT_PTR;

inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_UNSPEC = 0;
inline constexpr int AF_INET = 2;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int IPPROTO_IP = 0;
inline constexpr int IPPROTO_TCP = 6;

inline constexpr ULONG INADDR_ANY = 0x00000000;
inline constexpr ULONG INADDR_LOOPBACK = 0x7F000001;
inline constexpr ULONG INADDR_NONE = 0xFFFFFFFF;

inline constexpr int SOL_SOCKET = 0xFFFF;
inline constexpr int SO_REUSEADDR = 0x0004;
inline constexpr int SO_SNDBUF = 0x1001;
inline constexpr int SO_RCVBUF = 0x1002;
inline constexpr int SO_ERROR = 0x1007;
inline constexpr int SO_TYPE = 0x1008;

inline constexpr int SOMAXCONN = 0x7FFFFFFF;
inline constexpr int MSG_OOB = 0x1;
inline constexpr int MSG_PEEK = 0x2;

inline constexpr long FIONREAD = static_cast<LONG>(0x4004667F);
inline constexpr long FIONBIO = static_cast<LONG>(0x8004667E);

// Size of the result area WSAAsyncGetHostByName wants.
inline constexpr int MAXGETHOSTSTRUCT = 1024;

struct in_addr {
    union {
        struct {
            u_char s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            u_short s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
};
#define s_addr S_un.S_addr

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    u_short sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};
using SOCKADDR = sockaddr;
using SOCKADDR_IN = sockaddr_in;
using LPSOCKADDR = sockaddr*;

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};
using HOSTENT = hostent;
using LPHOSTENT = hostent*;

inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using LPWSADATA = WSADATA*;

// Version 1.0 up to 2.2 is granted (wVersion: the version asked for, at most 2.2); 0.x
// gives WSAVERNOTSUPPORTED. Returns 0 or the error number (not through the last error).
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);

SOCKET socket(int af, int type, int protocol);
int bind(SOCKET s, const sockaddr* name, int namelen);
// listen needs a bound socket (WSAEINVAL otherwise).
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
int connect(SOCKET s, const sockaddr* name, int namelen);
// Flags: MSG_OOB (send, recv) and MSG_PEEK (recv); others give WSAEOPNOTSUPP.
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int closesocket(SOCKET s);
// FIONREAD (bytes waiting) and FIONBIO (non-blocking on/off; off fails with WSAEINVAL
// while WSAAsyncSelect is in effect).
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
// SOL_SOCKET with SO_REUSEADDR, SO_SNDBUF, SO_RCVBUF, SO_ERROR and SO_TYPE (read only
// the last two); other options give WSAENOPROTOOPT, other levels WSAEINVAL.
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);

u_short htons(u_short hostshort);
u_short ntohs(u_short netshort);
u_long htonl(u_long hostlong);
u_long ntohl(u_long netlong);
// A dotted IPv4 address in network order, or INADDR_NONE.
unsigned long inet_addr(const char* cp);

// Notifications of `lEvent` (FD_* bits) as message `wMsg` to `hWnd`: wParam the socket,
// lParam WSAMAKESELECTREPLY(event, error). 0 for `lEvent` stops them; messages already
// posted stay in the queue. Makes the socket non-blocking.
int WSAAsyncSelect(SOCKET s, HWND hWnd, u_int wMsg, long lEvent);
// Starts an IPv4 lookup of `name`; its completion is posted as `wMsg` to `hWnd`: wParam
// the request handle, lParam WSAMAKEASYNCREPLY(length, error), the hostent written at the
// start of `buf`, its pointers pointing into `buf`. A null handle on failure.
HANDLE WSAAsyncGetHostByName(HWND hWnd, u_int wMsg, const char* name, char* buf, int buflen);
// Cancels a pending lookup: nothing is posted for it afterwards. WSAEALREADY when it has
// completed or was cancelled, WSAEINVAL for a handle never given out.
int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle);
