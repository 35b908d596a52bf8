// Common controls registration. The only control the system makes is the push button,
// which the window system itself provides (class "Button"), so there is nothing to load.
#pragma once

#include "win32/WinTypes.h"

inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
