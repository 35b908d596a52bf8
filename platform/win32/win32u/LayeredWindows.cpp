/*
 * Keeps the opacity and colour key of a layered window in its Window record and reads them back.
 * Both calls hold the UserLock and share one lookup, which sets the error for an unknown handle or
 * for a window without WS_EX_LAYERED.
 */
#include "win32/win32u/LayeredWindows.h"

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

namespace {
Window* Layered(HWND hWnd) {
    Window* w = WindowTable::Instance().Find(hWnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!(w->exStyle & WS_EX_LAYERED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}
}  // namespace

BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF key, BYTE alpha, DWORD flags) {
    UserLock lock;
    Window* w = Layered(hWnd);
    if (w == nullptr) return FALSE;
    if (flags & ~(LWA_ALPHA | LWA_COLORKEY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->layeredSet = true;
    w->layeredFlags = flags;
    // Without LWA_ALPHA the alpha argument is ignored and the window counts as opaque:
    // LWA_COLORKEY with alpha 100 stores 255.
    w->alpha = (flags & LWA_ALPHA) ? alpha : 255;
    w->colorKey = key;
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hWnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    UserLock lock;
    Window* w = Layered(hWnd);
    // Until attributes have been set there is nothing to report, so the out parameters stay
    // untouched.
    if (w == nullptr || !w->layeredSet) return FALSE;
    if (key != nullptr) *key = w->colorKey;
    if (alpha != nullptr) *alpha = w->alpha;
    if (flags != nullptr) *flags = w->layeredFlags;
    return TRUE;
}
