// The system colours of the desktop's scheme (the Windows 10 defaults), and one shared
// brush of each.
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"
#include "win32/gdi32/SystemColorIndexes.h"
#include "win32/user32/WinUserTypes.h"

// 0 for an index outside the table.
DWORD GetSysColor(int index);
// A stock brush of the colour; null for an index outside the table.
HBRUSH GetSysColorBrush(int index);
