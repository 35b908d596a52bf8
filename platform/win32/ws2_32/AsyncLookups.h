// The pending WSAAsyncGetHostByName requests of the process, by request handle.
//
// Handles count up from 1 and are never reused: a handle up to the last one given out
// that is no longer pending has completed or was cancelled.
//
// Thread: a request is started, completes and is cancelled on one thread (its run loop);
// the table itself may be used from any thread.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32::ws2_32 {

class AsyncLookups {
public:
    // Null, with `error` set, when the lookup cannot start.
    static HANDLE Start(HWND window, UINT message, const char* name, char* buffer, int length,
                        int& error);
    // 0 when the request was pending, WSAEALREADY when it is done, WSAEINVAL otherwise.
    static int Cancel(HANDLE request);
    static void CancelAll();
};

}  // namespace lumeno::win32::ws2_32
