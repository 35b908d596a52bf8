#include "win32/kernel32/Threads.h"

#include <unistd.h>

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }
