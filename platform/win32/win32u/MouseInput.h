// The desktop's mouse as programs see it: the cursor position and leave tracking.
//
// TrackMouseEvent(TME_LEAVE) asks for one WM_MOUSELEAVE when the cursor leaves the window's
// client area (or at once, when it is not over it now); the request ends with that message.
//
// Thread: the window's own thread.
#pragma once

#include "win32/WinTypes.h"

inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_QUERY = 0x40000000;
inline constexpr DWORD TME_CANCEL = 0x80000000;
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;

// Only TME_LEAVE (with TME_CANCEL and TME_QUERY) is supported; other flags fail.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT eventTrack);
inline BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT eventTrack) { return TrackMouseEvent(eventTrack); }
BOOL GetCursorPos(POINT* point);
