// Invalidation and WM_PAINT.
//
// Each window keeps an update area (its bounding rectangle, in client coordinates) and
// whether the background must be erased and the frame painted. WM_PAINT is made for a
// visible window with an update area when its thread's queue has nothing else (after
// posted and input messages, before timers) and repeats until the area is validated.
// BeginPaint sends WM_NCPAINT and WM_ERASEBKGND when they are pending, fills PAINTSTRUCT
// and validates; EndPaint ends the paint. A window that appears is invalidated whole, and
// its frame and background are painted at once.
//
// BeginPaint's device context draws in the client area, limited to the update area
// (WindowDC.h); EndPaint frees it.
//
// Thread: the window's own thread.
#pragma once

#include "win32/WinTypes.h"

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint);
// A null rectangle means the whole client area.
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hWnd, const RECT* rect);
BOOL GetUpdateRect(HWND hWnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT at once when the window has an update area.
BOOL UpdateWindow(HWND hWnd);
// A region argument is not supported: the rectangle (or the whole window) is used.
BOOL RedrawWindow(HWND hWnd, const RECT* rect, HRGN region, UINT flags);
