// The program's own window messages, data kinds and the controller's window class, shared by
// their senders and receivers. A leaf: it includes nothing else of the program, so every
// subsystem can name the messages without depending on the one that handles them.
#pragma once

#include "win32/Windows.h"

// The controller window's class; a second start of the program finds the first by it.
inline constexpr const char16_t* kControllerClassName = u"LumenoNetClass";

// Posted by a second start of the program to the first instance's controller.
inline constexpr UINT UWM_SHOW_MAIN = 0x8193;
// WM_COPYDATA's dwData for a packet record in the ANSI code page, ended by a NUL byte.
inline constexpr ULONG_PTR COPYDATA_PACKET = 0x8196;
// Sent by the engine's client to the owner of a new child browser: wParam the browser's
// identifier, lParam the CefBrowser, valid for the call.
inline constexpr UINT UWM_BROWSER_CREATED = 0x813B;
// A packet to execute: wParam a PacketText, lParam the route or the sending window (see
// the receivers: the controller, chat views, popup browser windows).
inline constexpr UINT UWM_PACKET = 0x8194;
