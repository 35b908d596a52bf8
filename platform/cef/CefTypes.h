// Small value types the engine interface passes around.
#pragma once

#include <cstdint>

#include "win32/WinTypes.h"

// The engine's window handle type: a window of the desktop.
using CefWindowHandle = HWND;

// The two sides of a page: the program (browser process) and the page's script side
// (render process). Process messages go from one to the other.
enum CefProcessId {
    PID_BROWSER,
    PID_RENDERER,
};

struct CefPoint {
    int x = 0;
    int y = 0;
};

// Input a program hands to a browser (CefBrowserHost's Send… calls): positions are in the
// view's own pixels from its top-left corner; modifiers are cef_event_flags_t bits.
enum cef_event_flags_t : std::uint32_t {
    EVENTFLAG_NONE = 0,
    EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
    EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
};

enum cef_mouse_button_type_t {
    MBT_LEFT = 0,
    MBT_MIDDLE = 1,
    MBT_RIGHT = 2,
};

struct CefMouseEvent {
    int x = 0;
    int y = 0;
    std::uint32_t modifiers = EVENTFLAG_NONE;
};

// A key going down (raw: without its character), coming up, or the character it gave.
enum cef_key_event_type_t {
    KEYEVENT_RAWKEYDOWN = 0,
    KEYEVENT_KEYDOWN = 1,
    KEYEVENT_KEYUP = 2,
    KEYEVENT_CHAR = 3,
};

struct CefKeyEvent {
    cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
    std::uint32_t modifiers = EVENTFLAG_NONE;
    int windows_key_code = 0;  // the virtual-key code; for KEYEVENT_CHAR the character
    char16_t character = 0;    // KEYEVENT_CHAR: one UTF-16 unit of the text typed
};
