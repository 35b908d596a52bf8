// The state of one device context: where it draws (a bitmap's pixels, at an offset),
// where it may draw, what is selected into it, its colours and modes, and its mapping
// from logical to device units.
//
// Device coordinates are the context's own: (0, 0) is its origin (a window's client or
// window corner, a memory bitmap's corner), `offset` places it in the surface.
//
// Thread: guarded by the GdiLock.
#pragma once

#include "win32/WinTypes.h"
#include "win32/gdi32/RectList.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32 {

struct DeviceContext {
    HBITMAP surface = nullptr;  // the pixels drawn into; a memory context's selected bitmap
    POINT offset{};             // the context's device origin within the surface
    RectList visible;           // device coordinates: where the context may draw at all
    bool hasClip = false;       // the application's clip region (ExcludeClipRect …)
    RectList clip;              // device coordinates, when hasClip
    bool memory = false;        // made by CreateCompatibleDC
    HWND window = nullptr;      // the window of a window context (GetDC, BeginPaint)

    HBITMAP bitmap = nullptr;  // memory contexts: the selected bitmap
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HFONT font = nullptr;

    COLORREF bkColor = 0x00FFFFFF;
    COLORREF textColor = 0x00000000;
    int bkMode = 2;  // OPAQUE
    POINT position{};

    int mapMode = 1;  // MM_TEXT
    POINT windowOrg{};
    POINT viewportOrg{};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};

    // Where drawing lands: the visible area less what the clip region leaves out.
    RectList DrawArea() const;
    POINT ToDevice(POINT logical) const;
    POINT ToLogical(POINT device) const;
    // Both corners converted; the result is ordered (left ≤ right, top ≤ bottom).
    RECT ToDeviceRect(const RECT& logical) const;
    RECT ToLogicalRect(const RECT& device) const;
    // A length along x or y in device units (pen widths, font heights).
    int ToDeviceX(int length) const;
    int ToDeviceY(int length) const;
};

}  // namespace lumeno::win32
