// The desktop's mouse and keyboard on a page's view (the "CefPageWindow" child of a
// browser's window), handed to the browser's host as the engine's input calls, as the
// engine's own window does with the input it receives:
//
//   WM_MOUSEMOVE                         SendMouseMoveEvent
//   WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP SendMouseClickEvent (one click); a press takes the
//                                        mouse capture for the view, and the keyboard focus
//                                        when the view's window is the active one (a click
//                                        that does not activate moves no focus); the
//                                        release lets the capture go
//   WM_MOUSEWHEEL                        SendMouseWheelEvent (the point made the view's own)
//   WM_KEYDOWN, WM_KEYUP                 SendKeyEvent, raw key down and key up
//   WM_CHAR                              SendKeyEvent, the character
//   WM_SETFOCUS, WM_KILLFOCUS            SetFocus(true/false): the page has the focus
//                                        while its view has the desktop's
//
// Positions are the view's client coordinates; the buttons held go along as modifiers.
//
// Thread: UI thread (the view's window procedure).
#pragma once

#include "cef/CefBrowserHost.h"
#include "win32/WinTypes.h"

namespace lumeno::cef {

class PageInput {
public:
    // True when `message` was input and has gone to `host`.
    static bool Handle(HWND page, CefBrowserHost& host, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace lumeno::cef
