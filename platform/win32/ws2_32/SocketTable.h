// The process's Windows socket handles and the host sockets behind them.
//
// Handles are multiples of 4 from 0x100 up and never reused, so a stale handle finds
// nothing (as a closed handle on Windows fails, instead of reaching a newer socket).
//
// Thread: any; the table is guarded by its own lock, the sockets are shared so that a
// call in progress keeps its socket alive while another thread closes the handle.
#pragma once

#include <memory>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/ws2_32/HostSocket.h"

namespace lumeno::win32::ws2_32 {

class SocketTable {
public:
    // A handle not given out before.
    static UINT_PTR NewHandle();
    static void Insert(UINT_PTR handle, std::shared_ptr<HostSocket> socket);
    // Null for a handle that is not open.
    static std::shared_ptr<HostSocket> Find(UINT_PTR handle);
    static std::shared_ptr<HostSocket> Remove(UINT_PTR handle);
    static std::vector<std::shared_ptr<HostSocket>> RemoveAll();
};

}  // namespace lumeno::win32::ws2_32
