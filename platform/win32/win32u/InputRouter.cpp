/*
 * Turns queued input into window messages, one event at a time as each falls due. Queue fixes the
 * due time and wakes the loop; DeliverDue then takes the front event, and its delivery updates the
 * desktop's cursor and button state, picks a window and posts the message. Mouse events go to the
 * capture window or else to the one under the cursor, keys to the focus or active window.
 * Questions such as the hit test are sent at once and may run code that destroys windows, so
 * handles are looked up again after them.
 */
#include "win32/win32u/InputRouter.h"

#include <algorithm>

#include "win32/base/RunLoop.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/ActivationState.h"
#include "win32/win32u/DefaultProcedure.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/TrayArea.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {
namespace {

bool Inside(const RECT& r, POINT p) {
    // Right and bottom are exclusive: a rectangle from 0 to 10 holds 9 but not 10, so neighbours
    // never both claim a point.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool Hits(const Window* w, POINT p) {
    // A disabled window is passed over, so the point goes to what lies behind it or, for a child,
    // to a sibling or the parent.
    if (!w->IsVisibleFlag() || (w->style & WS_DISABLED)) return false;
    const RECT r = w->ScreenRect();
    if (!Inside(r, p)) return false;
    if (w->region == nullptr) return true;
    GdiLock gdi;
    const Region* region = GdiObjects::Instance().FindRegion(w->region);
    // Regions are in window coordinates: for a window at (100, 50), the screen point (110, 70) is
    // tested as (10, 20). A handle that finds no region cuts nothing away.
    return region == nullptr || region->Contains({p.x - r.left, p.y - r.top});
}

Window* Deepest(Window* w, POINT p) {
    // A point on the frame belongs to the window itself, so children are tried only inside the
    // client area. The first child hit, front first, is final.
    if (!Inside(w->ScreenClient(), p)) return w;
    for (Window* c : w->children) {
        if (c->IsChild() && Hits(c, p)) return Deepest(c, p);
    }
    return w;
}

LPARAM Pack(LONG x, LONG y) {
    // Going through short keeps negative coordinates: -5 becomes 0xFFFB, which a receiver reading
    // a signed word gets back as -5.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

struct MouseMessages {
    UINT client;
    UINT nonClient;
};

MouseMessages MessagesFor(InputEvent::Kind kind) {
    switch (kind) {
        case InputEvent::Kind::LeftDown:
            return {WM_LBUTTONDOWN, WM_NCLBUTTONDOWN};
        case InputEvent::Kind::LeftUp:
            return {WM_LBUTTONUP, WM_NCLBUTTONUP};
        case InputEvent::Kind::RightDown:
            return {WM_RBUTTONDOWN, WM_NCRBUTTONDOWN};
        case InputEvent::Kind::RightUp:
            return {WM_RBUTTONUP, WM_NCRBUTTONUP};
        default:
            return {WM_MOUSEMOVE, WM_NCMOUSEMOVE};
    }
}

bool IsPress(InputEvent::Kind kind) {
    return kind == InputEvent::Kind::LeftDown || kind == InputEvent::Kind::RightDown;
}

}  // namespace

InputRouter& InputRouter::Instance() {
    static InputRouter* router = new InputRouter;
    return *router;
}

void InputRouter::Queue(InputEvent event, TimeMs delayMs) {
    const TimeMs now = Clock::Now();
    // Due times never decrease, so DeliverDue needs to look only at the front. At 1000 with the
    // last event due at 1200, a delay of 50 gives 1250; with an empty queue it gives 1050. A
    // negative delay counts as 0.
    const TimeMs after = events_.empty() ? now : std::max(now, events_.back().due);
    event.due = after + std::max<TimeMs>(delayMs, 0);
    events_.push_back(event);
    // Wakes the waiting loop when the event falls due; the queue delivers it then.
    RunLoop::Current().PostDelayedTask(event.due - now, [] {});
}

bool InputRouter::DeliverDue(ThreadQueue&) {
    if (events_.empty() || events_.front().due > Clock::Now()) return false;
    const InputEvent event = events_.front();
    // Removed before delivery, because a window procedure called from Deliver may run a message
    // loop that comes back here and would take the same event again.
    events_.pop_front();
    Deliver(event);
    return true;
}

Window* InputRouter::WindowAt(POINT p) {
    for (Window* w : WindowTree::DesktopWindow()->children) {
        if (Hits(w, p)) return Deepest(w, p);
    }
    return nullptr;
}

void InputRouter::Deliver(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::Wheel:
            DeliverWheel(event);
            return;
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp:
        case InputEvent::Kind::Character:
            DeliverKey(event);
            return;
        case InputEvent::Kind::TrayMessage:
            break;
        default:
            DeliverMouse(event);
            return;
    }
    const TrayIcon* icon = TrayArea::Instance().Find(event.trayOwner, event.trayId);
    // The icon is looked up at delivery, not when the click was queued, so a click on an icon
    // removed meanwhile is dropped.
    if (icon == nullptr || icon->callbackMessage == 0) return;
    Post(icon->owner, icon->callbackMessage, icon->id, static_cast<LPARAM>(event.trayMouseMessage));
}

void InputRouter::DeliverMouse(const InputEvent& event) {
    Desktop& d = Desktop::Instance();
    // The cursor and buttons change before any message is sent, so the window procedures already
    // see the new state.
    d.cursor = event.at;
    switch (event.kind) {
        case InputEvent::Kind::LeftDown:
            d.leftDown = true;
            break;
        case InputEvent::Kind::LeftUp:
            d.leftDown = false;
            break;
        case InputEvent::Kind::RightDown:
            d.rightDown = true;
            break;
        case InputEvent::Kind::RightUp:
            d.rightDown = false;
            break;
        default:
            break;
    }
    const MouseMessages messages = MessagesFor(event.kind);
    // A capture window gets the event wherever the cursor is, without hit test, activation or
    // WM_SETCURSOR. The hit stays HTCLIENT, so it receives a client message whose coordinates may
    // lie outside its client area.
    Window* target = WindowTable::Instance().Find(d.capture);
    LRESULT hit = HTCLIENT;
    if (target == nullptr) {
        target = WindowAt(event.at);
        if (target == nullptr) {
            CheckLeave();
            return;
        }
        const HWND hwnd = target->handle;
        hit = Send(hwnd, WM_NCHITTEST, 0, Pack(event.at.x, event.at.y));
        // The procedure may have destroyed its window while answering, so the old pointer cannot
        // be used any more.
        if ((target = WindowTable::Instance().Find(hwnd)) == nullptr) return;
        const HWND top = target->TopLevel()->handle;
        // Only a press can activate, and only when the window's top-level window is not the active
        // one yet.
        if (IsPress(event.kind) && d.active != top && TakesImplicitActivation(top)) {
            const LRESULT answer =
                Send(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(messages.client)));
            if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) Activate(top, true);
            // The two "eat" answers swallow the press: neither WM_SETCURSOR nor the button message
            // follows.
            if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return;
        }
        if (WindowTable::Instance().Find(hwnd) == nullptr) return;
        Send(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
             MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(messages.client)));
        if ((target = WindowTable::Instance().Find(hwnd)) == nullptr) return;
    }
    // Built from the updated state, so a left press carries MK_LBUTTON and its release does not.
    WPARAM keys = (d.leftDown ? MK_LBUTTON : 0) | (d.rightDown ? MK_RBUTTON : 0);
    if (hit == HTCLIENT) {
        // Client messages carry client coordinates, non-client ones screen coordinates. With the
        // client area at (108, 131), the point (120, 140) is posted as (12, 9).
        const RECT c = target->ScreenClient();
        Post(target->handle, messages.client, keys, Pack(event.at.x - c.left, event.at.y - c.top));
    } else {
        Post(target->handle, messages.nonClient, static_cast<WPARAM>(hit),
             Pack(event.at.x, event.at.y));
    }
    CheckLeave();
}

void InputRouter::DeliverWheel(const InputEvent& event) {
    Desktop& d = Desktop::Instance();
    d.cursor = event.at;
    Window* target = WindowTable::Instance().Find(d.capture);
    // The wheel goes to the window under the cursor, not to the focus window, unless the mouse is
    // captured. Its position stays in screen coordinates.
    if (target == nullptr) target = WindowAt(event.at);
    if (target != nullptr) {
        const WORD keys = (d.leftDown ? MK_LBUTTON : 0) | (d.rightDown ? MK_RBUTTON : 0);
        Post(target->handle, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(event.wheelDelta)),
             Pack(event.at.x, event.at.y));
    }
    CheckLeave();
}

void InputRouter::DeliverKey(const InputEvent& event) {
    const Desktop& d = Desktop::Instance();
    // The active window stands in when the focus handle names no living window; when neither does,
    // the key is dropped.
    const HWND target = WindowTable::Instance().Find(d.focus) != nullptr ? d.focus : d.active;
    if (WindowTable::Instance().Find(target) == nullptr) return;
    // lParam: a repeat count of 1; a release also has the previous-state and transition bits.
    switch (event.kind) {
        case InputEvent::Kind::KeyDown:
            Post(target, WM_KEYDOWN, event.key, 1);
            break;
        case InputEvent::Kind::KeyUp:
            Post(target, WM_KEYUP, event.key, static_cast<LPARAM>(0xC0000001u));
            break;
        default:
            Post(target, WM_CHAR, event.key, 1);
            break;
    }
}

void InputRouter::CheckLeave() {
    Desktop& d = Desktop::Instance();
    Window* tracked = WindowTable::Instance().Find(d.leaveTracked);
    if (tracked == nullptr) {
        // The tracked window is gone, so its request is dropped without a message.
        d.leaveTracked = nullptr;
        return;
    }
    Window* under = WindowAt(d.cursor);
    // Moving onto a child of the tracked window, or onto its frame, counts as leaving too.
    const bool over = under == tracked && Inside(tracked->ScreenClient(), d.cursor);
    if (over) return;
    // Each request gives at most one WM_MOUSELEAVE; tracking must be set again for another.
    d.leaveTracked = nullptr;
    Post(tracked->handle, WM_MOUSELEAVE, 0, 0);
}

}  // namespace lumeno::win32
