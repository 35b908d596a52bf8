// The default window procedure, with what Windows documents for the messages the system
// leaves to it:
//   WM_NCCREATE sets the window text from CREATESTRUCT; WM_NCCALCSIZE gives the client
//   area the styles imply; WM_NCHITTEST answers by frame, caption, menu bar and client;
//   WM_NCLBUTTONDOWN on the caption or one of the eight sizing edges sends WM_SYSCOMMAND
//   SC_MOVE or SC_SIZE, which runs the modal move/size loop: it captures the mouse, sends
//   WM_ENTERSIZEMOVE, follows the desktop's mouse until the left button is released
//   (sending WM_MOVING or WM_SIZING with the proposed rectangle, held to the tracking limits
//   of WM_GETMINMAXINFO, then moving the window), and ends with WM_EXITSIZEMOVE. Timers and
//   other messages are dispatched meanwhile. SC_CLOSE sends WM_CLOSE; WM_CLOSE destroys the
//   window. WM_WINDOWPOSCHANGING holds the size to the tracking limits; WM_WINDOWPOSCHANGED
//   sends WM_MOVE and WM_SIZE. WM_ACTIVATE gives the focus to the window. WM_MOUSEACTIVATE
//   and WM_SETCURSOR ask the parent first; WM_SETCURSOR then shows the class cursor over
//   the client area and the sizing cursors over the frame. WM_PAINT validates the update
//   area. WM_SETTEXT, WM_GETTEXT, WM_SETICON and WM_GETICON keep the window's text and icons.
//
// Thread: the window's own thread; re-entrant (the move/size loop dispatches messages).
#pragma once

#include "win32/WinTypes.h"

inline constexpr LRESULT HTERROR = -2;
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTSYSMENU = 3;
inline constexpr LRESULT HTMENU = 5;
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;
inline constexpr LRESULT HTBORDER = 18;

inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// WM_SIZING edges; SC_SIZE + edge names the edge of a size command.
inline constexpr WPARAM WMSZ_LEFT = 1;
inline constexpr WPARAM WMSZ_RIGHT = 2;
inline constexpr WPARAM WMSZ_TOP = 3;
inline constexpr WPARAM WMSZ_TOPLEFT = 4;
inline constexpr WPARAM WMSZ_TOPRIGHT = 5;
inline constexpr WPARAM WMSZ_BOTTOM = 6;
inline constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
inline constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}
