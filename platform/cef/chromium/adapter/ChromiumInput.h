// The engine interface's input calls (CefBrowserHost::SendMouse…/SendKeyEvent) as commands
// of the debugging protocol's Input domain, one browser's worth:
//
//   button pressed, released   Input.dispatchMouseEvent mousePressed / mouseReleased
//   mouse moved                Input.dispatchMouseEvent mouseMoved (with the button held)
//   wheel                      Input.dispatchMouseEvent mouseWheel (the protocol's deltas
//                              grow down and right, the engine interface's up and left)
//   raw key down, key up       Input.dispatchKeyEvent rawKeyDown / keyUp, with the key's
//                              name and code for the keys the desktop names
//   character                  Input.insertText, so that text — Hangul syllables, a pair of
//                              surrogates kept until its second half — arrives whole as an
//                              input method commits it; Enter's carriage return is the
//                              key's "char" event, which submits forms; the other control
//                              characters (Backspace's, Tab's, Escape's) give nothing,
//                              their keys having acted already
//
// Thread: UI thread; one object per browser (it keeps half a surrogate pair).
#pragma once

#include <optional>
#include <string>

#include "cef/CefTypes.h"
#include "cef/chromium/DevToolsConnection.h"

namespace lumeno::cef::chromium {

struct InputCommand {
    std::string method;
    Json params;
};

class ChromiumInput {
public:
    static InputCommand MouseClick(const CefMouseEvent& event, cef_mouse_button_type_t type,
                                   bool mouseUp, int clickCount);
    static InputCommand MouseMove(const CefMouseEvent& event);
    static InputCommand MouseWheel(const CefMouseEvent& event, int deltaX, int deltaY);
    // Nullopt when the event gives the page nothing (see above).
    std::optional<InputCommand> Key(const CefKeyEvent& event);

private:
    char16_t highSurrogate_ = 0;
};

}  // namespace lumeno::cef::chromium
