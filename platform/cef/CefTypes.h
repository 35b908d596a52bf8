// Small value types the engine interface passes around.
#pragma once

#include "win32/WinTypes.h"

// The engine's window handle type: a window of the desktop.
using CefWindowHandle = HWND;

// The two sides of a page: the program (browser process) and the page's script side
// (render process). Process messages go from one to the other.
enum CefProcessId {
    PID_BROWSER,
    PID_RENDERER,
};

struct CefPoint {
    int x = 0;
    int y = 0;
};
