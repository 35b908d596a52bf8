/*
 * Reads and changes a window's text and its indexed values under the UserLock. Text calls take one
 * of two paths: a window of the calling thread is asked by message, so its procedure can answer in
 * its own way, while for other windows the stored text is used directly. The indexed calls go
 * through Read and Write, which map negative indices to fields of the record and other indices to
 * its extra bytes. The 32-bit forms are wrappers over the pointer-sized ones.
 */
#include "win32/win32u/WindowAttributes.h"

#include <algorithm>
#include <cstring>

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

namespace {

Window* Find(HWND h) {
    Window* w = WindowTable::Instance().Find(h);
    if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Windows of the desktop itself have no queue, so they count as foreign to every thread and are
// never sent a message by the text calls.
bool OwnThread(const Window* w) {
    return w->queue != nullptr && w->thread == std::this_thread::get_id();
}

LONG_PTR Read(const Window* w, int index) {
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            // A child reports its parent, any other window its owner, or null without one.
            return reinterpret_cast<LONG_PTR>(
                w->IsChild() ? w->parent->handle : (w->owner ? w->owner->handle : nullptr));
        case GWLP_ID:
            return w->IsChild() ? w->id : reinterpret_cast<LONG_PTR>(w->menu);
        case GWL_STYLE:
            // The cast through LONG sign-extends where LONG_PTR is wider, so a style with the top
            // bit set, such as 0x80000000, comes back negative.
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        default:
            break;
    }
    // Extra bytes are kept in slots the size of LONG_PTR. With 8-byte slots, index 8 is slot 1 and
    // index 4 is refused. A negative index gives a huge slot number here, but the test below
    // rejects it before it is used.
    const std::size_t slot = static_cast<std::size_t>(index) / sizeof(LONG_PTR);
    if (index < 0 || index % sizeof(LONG_PTR) != 0 || slot >= w->extraBytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return w->extraBytes[slot];
}

LONG_PTR Write(Window* w, int index, LONG_PTR value) {
    const LONG_PTR old = Read(w, index);
    // Clears any earlier error, so a caller that gets 0 back can tell an old value of 0 from a
    // failure.
    SetLastError(ERROR_SUCCESS);
    switch (index) {
        case GWLP_WNDPROC:
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWLP_HINSTANCE:
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWLP_ID:
            // For a window that is not a child this index reads the menu handle, which is left
            // unchanged here.
            if (w->IsChild()) w->id = value;
            return old;
        case GWL_STYLE:
            w->style = static_cast<DWORD>(value);
            return old;
        case GWL_EXSTYLE:
            if ((w->exStyle & WS_EX_LAYERED) && !(value & WS_EX_LAYERED)) {
                // No longer layered: opaque again, and a new layering starts afresh.
                w->layeredSet = false;
                w->alpha = 255;
                w->layeredFlags = 0;
            }
            w->exStyle = static_cast<DWORD>(value);
            return old;
        case GWLP_USERDATA:
            w->userData = value;
            return old;
        default:
            break;
    }
    const std::size_t slot = static_cast<std::size_t>(index) / sizeof(LONG_PTR);
    if (index < 0 || index % sizeof(LONG_PTR) != 0 || slot >= w->extraBytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    w->extraBytes[slot] = value;
    return old;
}

}  // namespace

BOOL SetWindowTextW(HWND hWnd, LPCWSTR text) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr) return FALSE;
    // Without a message the text is stored at once, null as an empty string, and the table is told
    // of the change.
    if (!OwnThread(w)) {
        w->text = text != nullptr ? text : u"";
        WindowTable::Instance().Changed();
        return TRUE;
    }
    return Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR text, int maxCount) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr || text == nullptr || maxCount <= 0) return 0;
    if (OwnThread(w)) {
        return static_cast<int>(
            Send(hWnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
    }
    // One place is kept for the NUL, and maxCount is at least 1 by now, so the subtraction cannot
    // go below zero. With maxCount 5, "Settings" is cut to "Sett" and 4 is returned.
    const std::size_t n =
        std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(text, w->text.data(), n * sizeof(WCHAR));
    text[n] = 0;
    return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND hWnd) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr) return 0;
    if (OwnThread(w)) return static_cast<int>(Send(hWnd, WM_GETTEXTLENGTH, 0, 0));
    return static_cast<int>(w->text.size());
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int index) {
    UserLock lock;
    Window* w = Find(hWnd);
    return w == nullptr ? 0 : Read(w, index);
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int index, LONG_PTR value) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr) return 0;
    // The desktop's own windows can be read but not changed. Windows of other threads in the
    // process can be changed.
    if (w->queue == nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return Write(w, index, value);
}

LONG GetWindowLongW(HWND hWnd, int index) {
    // Where LONG_PTR has 64 bits the cast keeps the low 32, so pointer values need the LongPtr
    // form.
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, index));
}

LONG SetWindowLongW(HWND hWnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, index, value));
}
