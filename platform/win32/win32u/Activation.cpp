/*
 * The public calls for activation, focus and capture. Each takes the UserLock, then reads the one
 * Desktop record or passes the change to Activate, ChangeFocus or ChangeCapture, which send the
 * messages. Active and foreground window are the same field here, so the two setters differ only
 * in what they return.
 */
#include "win32/win32u/Activation.h"

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/ActivationState.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/Recorder.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

namespace {
// Accepts only a handle that is in the table and whose window has a message queue; otherwise it
// sets the last error, so callers just return their failure value.
Window* OwnWindow(HWND h) {
    Window* w = WindowTable::Instance().Find(h);
    if (w == nullptr || w->queue == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w;
}
}  // namespace

BOOL SetForegroundWindow(HWND hWnd) {
    UserLock lock;
    Window* w = OwnWindow(hWnd);
    if (w == nullptr) return FALSE;
    Activate(w->TopLevel()->handle, true);
    return TRUE;
}

HWND GetForegroundWindow() {
    UserLock lock;
    return Desktop::Instance().active;
}

HWND SetActiveWindow(HWND hWnd) {
    UserLock lock;
    Window* w = OwnWindow(hWnd);
    if (w == nullptr) return nullptr;
    // Read before Activate, which overwrites the field.
    const HWND old = Desktop::Instance().active;
    Activate(w->TopLevel()->handle, true);
    return old;
}

HWND GetActiveWindow() {
    UserLock lock;
    return Desktop::Instance().active;
}

HWND SetFocus(HWND hWnd) {
    UserLock lock;
    // Null skips the check because it is a valid request: it takes the focus away from whatever
    // window has it.
    if (hWnd != nullptr && OwnWindow(hWnd) == nullptr) return nullptr;
    return ChangeFocus(hWnd);
}

HWND GetFocus() {
    UserLock lock;
    return Desktop::Instance().focus;
}

HWND SetCapture(HWND hWnd) {
    UserLock lock;
    if (OwnWindow(hWnd) == nullptr) return nullptr;
    return ChangeCapture(hWnd);
}

BOOL ReleaseCapture() {
    UserLock lock;
    ChangeCapture(nullptr);
    return TRUE;
}

HWND GetCapture() {
    UserLock lock;
    return Desktop::Instance().capture;
}

BOOL FlashWindow(HWND hWnd, BOOL invert) {
    UserLock lock;
    if (OwnWindow(hWnd) == nullptr) return FALSE;
    Recorder::Instance().RecordFlash(hWnd, invert != FALSE);
    return Desktop::Instance().active == hWnd ? TRUE : FALSE;
}
