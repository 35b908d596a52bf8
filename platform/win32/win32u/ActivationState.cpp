/*
 * Changes the desktop's active, focus and capture handles and sends the messages that go with each
 * change. A message runs a window procedure that may destroy windows or change the same state
 * again, so code here keeps handles across a Send and looks the window up anew. Activation and
 * focus feed each other: ChangeFocus activates the top-level window first, and the default
 * WM_ACTIVATE handling sets the focus.
 */
#include "win32/win32u/ActivationState.h"

#include "win32/user32/PlacementFlags.h"
#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowPositioner.h"
#include "win32/win32u/WindowTable.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {
namespace {

Window* Find(HWND h) { return WindowTable::Instance().Find(h); }

void Deactivate(HWND old, HWND next) {
    if (Find(old) == nullptr) return;
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(next));
}

}  // namespace

bool TakesImplicitActivation(HWND hwnd) {
    Window* w = Find(hwnd);
    return w != nullptr && w->queue != nullptr && !w->IsChild() &&
           !(w->exStyle & WS_EX_NOACTIVATE) && !(w->style & WS_DISABLED);
}

void Activate(HWND topLevel, bool raise) {
    Desktop& d = Desktop::Instance();
    Window* w = Find(topLevel);
    if (w == nullptr || w->queue == nullptr || w->IsChild())
        return;  // child windows are never active
    if (raise) {
        PositionWindow(topLevel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    const HWND old = d.active;
    // Tested after the raise, so a window that is already active still comes to the front but gets
    // no messages.
    if (old == topLevel) return;
    Deactivate(old, topLevel);
    // Set before WM_ACTIVATE goes out: its default handling calls SetFocus, and ChangeFocus would
    // otherwise find another window active and call Activate again.
    d.active = topLevel;
    if (Find(topLevel) == nullptr) return;
    Send(topLevel, WM_NCACTIVATE, TRUE, 0);
    Window* now = Find(topLevel);
    const bool minimized = now != nullptr && (now->style & WS_MINIMIZE);
    Send(topLevel, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized ? 1 : 0),
         reinterpret_cast<LPARAM>(old));
}

void ActivateNext(HWND leaving) {
    Desktop& d = Desktop::Instance();
    if (d.active != leaving) return;
    for (Window* w : WindowTree::DesktopWindow()->children) {
        if (w->handle == leaving || !w->IsVisibleFlag() || (w->style & WS_MINIMIZE)) continue;
        if (!TakesImplicitActivation(w->handle)) continue;
        Activate(w->handle, false);
        // Leaves the loop at once, as the messages sent by Activate may have changed the list
        // being walked.
        return;
    }
    d.active = nullptr;
    Deactivate(leaving, nullptr);
    ChangeFocus(nullptr);
}

HWND ChangeFocus(HWND hwnd) {
    Desktop& d = Desktop::Instance();
    Window* w = Find(hwnd);
    if (w != nullptr) {
        const HWND top = w->TopLevel()->handle;
        if (d.active != top) Activate(top, false);
        if (Find(hwnd) == nullptr) return nullptr;
    }
    // Read after the activation, which may itself have moved the focus. Focusing a child of an
    // inactive window can first focus the top-level window, which then is the old focus and gets
    // WM_KILLFOCUS.
    const HWND old = d.focus;
    if (old == hwnd) return old;
    d.focus = hwnd;
    if (Find(old) != nullptr) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed the window;
    // WM_SETFOCUS is then left out.
    if (hwnd != nullptr && d.focus == hwnd && Find(hwnd) != nullptr) {
        Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return Find(old) != nullptr ? old : nullptr;
}

HWND ChangeCapture(HWND hwnd) {
    Desktop& d = Desktop::Instance();
    const HWND old = d.capture;
    // Stored before the message, so the losing window already sees the new capture while it
    // handles WM_CAPTURECHANGED.
    d.capture = hwnd;
    if (old != nullptr && old != hwnd && Find(old) != nullptr) {
        Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return old;
}

}  // namespace lumeno::win32
