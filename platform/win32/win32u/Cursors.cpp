/*
 * Hands out standard cursors as plain numbers, without loading an image, and keeps the desktop's
 * current one, recording it when it changes.
 */
#include "win32/win32u/Cursors.h"

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/Recorder.h"
#include "win32/win32u/UserLock.h"

using namespace lumeno::win32;

// A standard cursor's handle is its resource number, as for shared system cursors.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    const auto id = reinterpret_cast<ULONG_PTR>(name);
    // Accepts the whole range 32512 to 32651, so a number without an IDC_ constant, such as 32600,
    // also yields a handle.
    if (instance != nullptr || !IS_INTRESOURCE(name) || id < 32512 || id > 32651) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
    UserLock lock;
    Desktop& d = Desktop::Instance();
    const HCURSOR old = d.cursorShape;
    // Setting the same cursor again, as repeated WM_SETCURSOR messages do, records nothing.
    if (cursor != old) {
        d.cursorShape = cursor;
        Recorder::Instance().RecordCursor(cursor);
    }
    return old;
}

HCURSOR GetCursor() {
    UserLock lock;
    return Desktop::Instance().cursorShape;
}
