// The Windows Sockets error number for a host errno value, as the layer reports host
// socket failures.
//
// Thread: pure function.
#pragma once

namespace lumeno::win32::ws2_32 {

// EAGAIN and EINPROGRESS give WSAEWOULDBLOCK, EPIPE gives WSAECONNRESET (the peer is
// gone); unlisted values give WSAEINVAL.
int WinSockErrorFromErrno(int error);

}  // namespace lumeno::win32::ws2_32
