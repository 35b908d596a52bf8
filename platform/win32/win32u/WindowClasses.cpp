/*
 * Exposes the class registry as the Windows calls: each function takes the UserLock, asks the
 * registry or the window table, and turns the result into an atom, a BOOL or a length. The module
 * handles are ignored in lookups.
 */
#include "win32/win32u/WindowClasses.h"

#include <algorithm>
#include <cstring>

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowClassRegistry.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

ATOM RegisterClassW(const WNDCLASSW* wndClass) {
    UserLock lock;
    if (wndClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowClass* c = WindowClassRegistry::Instance().Register(*wndClass);
    return c != nullptr ? c->atom : 0;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    UserLock lock;
    return WindowClassRegistry::Instance().Unregister(className) ? TRUE : FALSE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, LPWNDCLASSW wndClass) {
    UserLock lock;
    WindowClass* c = WindowClassRegistry::Instance().Find(className);
    if (c == nullptr || wndClass == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wndClass = c->info;
    // The copied record points at the class's own name string. The caller's pointer replaces it,
    // so a class asked for by atom comes back with that atom here.
    wndClass->lpszClassName = className;
    return TRUE;
}

int GetClassNameW(HWND hWnd, LPWSTR className, int maxCount) {
    UserLock lock;
    Window* w = WindowTable::Instance().Find(hWnd);
    if (w == nullptr || className == nullptr || maxCount <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // One place is kept for the NUL: with maxCount 4, "Static" is copied as "Sta" and 3 is
    // returned.
    const std::size_t n =
        std::min<std::size_t>(w->className.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(className, w->className.data(), n * sizeof(WCHAR));
    className[n] = 0;
    return static_cast<int>(n);
}
