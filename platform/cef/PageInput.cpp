/*
 * Translates a page window's mouse, keyboard and focus messages into calls on its browser host.
 * Handle returns true for the messages it passes on and false for the rest, which are left to the
 * caller. A button press also takes the mouse capture, and Release gives it up once neither button
 * is held.
 */
#include "cef/PageInput.h"

#include "win32/Windows.h"

namespace lumeno::cef {
namespace {

// Translates the left and right buttons only; other key-state bits, such as MK_SHIFT, are dropped.
// Both buttons held give 0x10 | 0x40 = 0x50.
std::uint32_t ButtonsHeld(WPARAM keys) {
    return ((keys & MK_LBUTTON) ? EVENTFLAG_LEFT_MOUSE_BUTTON : EVENTFLAG_NONE) |
           ((keys & MK_RBUTTON) ? EVENTFLAG_RIGHT_MOUSE_BUTTON : EVENTFLAG_NONE);
}

CefMouseEvent MouseAt(POINT client, WPARAM keys) {
    CefMouseEvent event;
    event.x = client.x;
    event.y = client.y;
    event.modifiers = ButtonsHeld(keys);
    return event;
}

// The coordinates are signed: during a captured drag the pointer can be left of or above the page,
// and a low word of 0xFFFB means x = -5.
POINT ClientPoint(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void Press(HWND page, CefBrowserHost& host, cef_mouse_button_type_t button, WPARAM keys,
           LPARAM lParam) {
    // Taking the focus would activate an inactive window: a window that a click does not
    // activate (a popup that answers MA_NOACTIVATE) passes the click on without it.
    const HWND active = GetActiveWindow();
    if (GetFocus() != page && active != nullptr && IsChild(active, page)) SetFocus(page);
    // With the capture, moves and the button's release still reach the page when the pointer is
    // dragged outside it.
    SetCapture(page);
    host.SendMouseClickEvent(MouseAt(ClientPoint(lParam), keys), button, false, 1);
}

void Release(HWND page, CefBrowserHost& host, cef_mouse_button_type_t button, WPARAM keys,
             LPARAM lParam) {
    host.SendMouseClickEvent(MouseAt(ClientPoint(lParam), keys), button, true, 1);
    // On a button-up message `keys` tells which buttons are still down: letting go of the left
    // while the right is held keeps the capture until the second release. The GetCapture test
    // leaves another window's capture alone.
    if ((keys & (MK_LBUTTON | MK_RBUTTON)) == 0 && GetCapture() == page) ReleaseCapture();
}

void Key(CefBrowserHost& host, cef_key_event_type_t type, WPARAM wParam) {
    CefKeyEvent event;
    event.type = type;
    event.windows_key_code = static_cast<int>(wParam);
    // Only a character message carries text; for key down and up wParam is a virtual-key code, so
    // `character` stays 0.
    if (type == KEYEVENT_CHAR) event.character = static_cast<char16_t>(wParam);
    host.SendKeyEvent(event);
}

}  // namespace

bool PageInput::Handle(HWND page, CefBrowserHost& host, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            host.SendMouseMoveEvent(MouseAt(ClientPoint(lParam), wParam), false);
            return true;
        case WM_LBUTTONDOWN:
            Press(page, host, MBT_LEFT, wParam, lParam);
            return true;
        case WM_RBUTTONDOWN:
            Press(page, host, MBT_RIGHT, wParam, lParam);
            return true;
        case WM_LBUTTONUP:
            Release(page, host, MBT_LEFT, wParam, lParam);
            return true;
        case WM_RBUTTONUP:
            Release(page, host, MBT_RIGHT, wParam, lParam);
            return true;
        case WM_MOUSEWHEEL: {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Wheel messages give screen coordinates, unlike the other mouse messages here, so the
            // point is converted to the page's own.
            ScreenToClient(page, &at);
            // The wheel's wParam holds two values: key state in the low word, the signed vertical
            // delta in the high word. The horizontal delta is 0.
            host.SendMouseWheelEvent(MouseAt(at, LOWORD(wParam)), 0,
                                     GET_WHEEL_DELTA_WPARAM(wParam));
            return true;
        }
        case WM_KEYDOWN:
            // Sent as the raw key press, because the character it produces arrives separately as
            // WM_CHAR.
            Key(host, KEYEVENT_RAWKEYDOWN, wParam);
            return true;
        case WM_KEYUP:
            Key(host, KEYEVENT_KEYUP, wParam);
            return true;
        case WM_CHAR:
            Key(host, KEYEVENT_CHAR, wParam);
            return true;
        case WM_SETFOCUS:
            host.SetFocus(true);
            return true;
        case WM_KILLFOCUS:
            host.SetFocus(false);
            return true;
        default:
            return false;
    }
}

}  // namespace lumeno::cef
