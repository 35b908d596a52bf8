// The program's own window messages, data kinds and the controller's window class, shared by
// their senders and receivers. A leaf: it includes nothing else of the program, so every
// subsystem can name the messages without depending on the one that handles them.
#pragma once

#include "win32/Windows.h"

// The controller window's class; a second start of the program finds the first by it.
inline constexpr const char16_t* kControllerClassName = u"LumenoNetClass";

// Sent by a chat window to the controller when it is created: wParam its window.
inline constexpr UINT UWM_ADD_WINDOW = 0x8190;
// Posted by a chat window to the controller when it closes: wParam its window.
inline constexpr UINT UWM_REMOVE_WINDOW = 0x8191;
// Posted by a second start of the program to the first instance's controller.
inline constexpr UINT UWM_SHOW_MAIN = 0x8193;
// WM_COPYDATA's dwData for a packet record in the ANSI code page, ended by a NUL byte.
inline constexpr ULONG_PTR COPYDATA_PACKET = 0x8196;
// A packet record in wParam. To the controller (sent; the record stays the sender's):
// lParam 0 execute, 1 from the service (fan-out), 2 execute and send to the service, or
// the sending chat window's handle (an HWND, never an object pointer: the receiver checks
// it with IsWindow before it trusts it). To a chat view or popup browser window (posted by
// the engine's client; the record belongs to the receiver, who takes it from
// PostedPackets): lParam 0. Any process of the desktop can send or post this number with
// any wParam: a receiver follows wParam only while its own thread's sender lends it
// (PointerLoan) or PostedPackets holds it.
inline constexpr UINT UWM_PACKET = 0x8194;
// Posted by a chat window to the window attached to it when it moved: wParam the old left
// less the new, lParam the old top less the new.
inline constexpr UINT UWM_FOLLOW_MOVE = 0x8195;
// Sent by the engine's client to the owner of a new child browser: wParam the browser's
// identifier, lParam the CefBrowser, valid for the call and lent for it (PointerLoan); the
// owner takes nothing else.
inline constexpr UINT UWM_BROWSER_CREATED = 0x813B;

// To a trading-program window: wParam the command number (1, 2 or 3), lParam the
// controller window.
inline constexpr UINT UWM_TRADER_COMMAND = 0x13A1;
// From a trading-program instance to the controller: wParam its broker code × 10 + instance
// number, lParam its window. From the controller to an instance: wParam the broker code,
// lParam the controller window (a request to make itself known).
inline constexpr UINT UWM_TRADER_HANDLE = 0x13A2;
// The tray icon's callback message: wParam the icon id, the low word of lParam the mouse
// message.
inline constexpr UINT UWM_TRAY_NOTIFY = 0x8192;
