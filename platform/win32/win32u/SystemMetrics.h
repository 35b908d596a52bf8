// System metrics and the work area, as the desktop reports them (see DesktopControl for
// setting the screen and the taskbar).
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/MetricIndexes.h"

int GetSystemMetrics(int index);
// SPI_GETWORKAREA only: fills the RECT `param` points to.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID param, UINT winIni);
inline BOOL SystemParametersInfo(UINT a, UINT u, LPVOID p, UINT w) {
    return SystemParametersInfoW(a, u, p, w);
}
