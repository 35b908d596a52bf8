// One trading-program instance of the signed-in member: the brokerage it trades with,
// its instance number for that brokerage and, once known, its main window. Its key in
// messages and tray commands is broker code × 10 + number.
#pragma once

#include "win32/Windows.h"

struct _SECHANDLE {
    int nSec = 0;         // broker code (SEC)
    int nNth = 0;         // instance number (NTH)
    HWND hWnd = nullptr;  // the instance's window; null until it is known

    // Wide enough that no broker code overflows it.
    long long Key() const { return static_cast<long long>(nSec) * 10 + nNth; }
};
