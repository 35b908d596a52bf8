// Types of the window system's surface beyond the basic ones: atoms, window procedures,
// colours and GDI object handles.
#pragma once

#include "win32/WinTypes.h"

using ATOM = WORD;
using COLORREF = DWORD;
using LPPOINT = POINT*;
using HGDIOBJ = void*;
using HHOOK = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);

// Red is in the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412. Pixels laid out as 0xRRGGBB need
// their red and blue swapped.
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// The cast to short restores the sign: a low word of 0xFFFB is x = -5, where LOWORD alone gives
// 65531. Captured mouse messages need this.
inline constexpr short GET_X_LPARAM(LPARAM l) { return static_cast<short>(LOWORD(l)); }
inline constexpr short GET_Y_LPARAM(LPARAM l) { return static_cast<short>(HIWORD(l)); }

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
