// The part of the screen windows are placed in: the desktop window's rectangle less the
// taskbar when it sits at the bottom or at the right. The taskbar is the top-level window
// of class "Shell_TrayWnd" with an empty text; at the top or at the left it leaves the
// rectangle as it is (chat windows are placed from the bottom-right corner).
//
// Thread: the UI thread.
#pragma once

#include "win32/Windows.h"

void GetWorkArea(LPRECT rect);
