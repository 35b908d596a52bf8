// Thread identity, as window hooks and per-thread tables name threads.
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"

// The calling thread's identifier, unique among the process's running threads.
DWORD GetCurrentThreadId();
