// The stock objects: made once, on first use, and never deleted.
//
// Thread: callers hold the GdiLock.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32 {

// GetStockObject's objects by index; null for an index without one.
HGDIOBJ StockObject(int index);
// The 1 × 1 bitmap a memory context starts with.
HBITMAP DefaultBitmap();
// The brush of a system colour; null outside the table.
HBRUSH SystemColorBrush(int index);
// A brush argument as FillRect takes it: a brush handle, or a system colour index + 1.
HBRUSH ResolveBrush(HBRUSH brush);

}  // namespace lumeno::win32
