// A lookup's answer as the hostent WSAAsyncGetHostByName leaves in the caller's buffer:
// the structure first, then its alias and address pointer arrays (each ending with a null
// pointer), the 4-byte addresses and the strings, every pointer pointing into the buffer.
//
// Thread: pure function.
#pragma once

#include "win32/ws2_32/HostLookup.h"

namespace lumeno::win32::ws2_32 {

// The bytes the entry needs; the entry is written only when they fit in `length`. The
// buffer needs pointer alignment.
int WriteHostEntry(const HostAddresses& host, char* buffer, int length);

}  // namespace lumeno::win32::ws2_32
