// The desktop's input: mouse, wheel and keyboard events and tray-icon clicks that the
// control interface queued, each due at a time of the layer clock. When a thread looks for
// messages and finds no posted one, the due events become messages as the hardware input
// would: the cursor moves, the window under it (or the capture window) is hit-tested with
// WM_NCHITTEST, asked WM_MOUSEACTIVATE and WM_SETCURSOR as Windows asks them, and the mouse
// message (client or non-client) is posted to it. WM_MOUSELEAVE goes to a window that
// asked for it (TrackMouseEvent) once the cursor leaves its client area. The wheel's
// WM_MOUSEWHEEL goes to the window under the cursor (as Windows 10 scrolls the window the
// mouse is over), the keyboard's WM_KEYDOWN, WM_KEYUP and WM_CHAR to the focus window, else
// to the active window; without either they are dropped.
//
// Thread: guarded by the UserLock. Events are taken by whichever thread looks for
// messages first (the UI thread: the system has one).
#pragma once

#include <deque>

#include "win32/WinTypes.h"
#include "win32/base/Clock.h"

namespace lumeno::win32 {

class ThreadQueue;
struct Window;

struct InputEvent {
    enum class Kind {
        Move,
        LeftDown,
        LeftUp,
        RightDown,
        RightUp,
        Wheel,
        KeyDown,
        KeyUp,
        Character,
        TrayMessage
    };
    Kind kind;
    POINT at{};
    TimeMs due = 0;
    // Wheel: the distance in WHEEL_DELTA units, positive away from the user.
    short wheelDelta = 0;
    // Keys: the virtual-key code; characters: one UTF-16 unit.
    UINT key = 0;
    // Tray messages: the icon's owner, identifier and the mouse message to report.
    HWND trayOwner = nullptr;
    UINT trayId = 0;
    UINT trayMouseMessage = 0;
};

class InputRouter {
public:
    static InputRouter& Instance();

    // Queues an event `delayMs` after the last one queued (or after now).
    void Queue(InputEvent event, TimeMs delayMs);
    // Turns the first due event into messages (one at a time, so that each is handled
    // before the next one happens); true when there was one.
    bool DeliverDue(ThreadQueue& queue);
    void Clear() { events_.clear(); }
    // The deepest visible window under a screen point, honouring window regions.
    static Window* WindowAt(POINT screen);
    // Posts WM_MOUSELEAVE when the tracked window no longer has the cursor over it.
    void CheckLeave();

private:
    InputRouter() = default;
    void Deliver(const InputEvent& event);
    void DeliverMouse(const InputEvent& event);
    void DeliverWheel(const InputEvent& event);
    void DeliverKey(const InputEvent& event);
    std::deque<InputEvent> events_;
};

}  // namespace lumeno::win32
