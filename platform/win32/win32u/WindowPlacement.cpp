// SetWindowPos and its relatives, rectangles and coordinate conversions.
#include "win32/win32u/WindowPlacement.h"

#include <vector>

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/NonClient.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowPositioner.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

namespace {

// Sets the last error on a miss, so callers can return failure at once. IsWindowVisible, IsIconic
// and IsZoomed ask the table directly and leave the last error alone.
Window* Find(HWND h) {
    Window* w = WindowTable::Instance().Find(h);
    if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Two different errors can come out: an unknown handle keeps the one set by Find, while a window
// without a parent or one made by another thread gives ERROR_ACCESS_DENIED.
Window* FindOwn(HWND h) {
    Window* w = Find(h);
    if (w != nullptr && (w->parent == nullptr || w->thread != std::this_thread::get_id())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return w;
}

// The arguments of one later SetWindowPos call. The window is kept as a handle, not a record,
// because it may be destroyed before EndDeferWindowPos looks it up again.
struct DeferredPosition {
    HWND hwnd;
    HWND insertAfter;
    int x, y, cx, cy;
    UINT flags;
};

}  // namespace

struct HDWP__ {
    std::vector<DeferredPosition> positions;
};

BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = w->ScreenRect();
    return TRUE;
}

// The result starts at 0,0, so right and bottom are the width and height: a client area from 108
// to 508 across gives left 0 and right 400.
BOOL GetClientRect(HWND hWnd, LPRECT rect) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* point) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr || point == nullptr) return FALSE;
    const RECT c = w->ScreenClient();
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* point) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr || point == nullptr) return FALSE;
    const RECT c = w->ScreenClient();
    point->x -= c.left;
    point->y -= c.top;
    return TRUE;
}

// Grows a wanted client rectangle outwards by the frame's width on each side. With insets of 8,
// 31, 8 and 8, {0, 0, 400, 300} becomes {-8, -31, 408, 308}, so the window width is right minus
// left, 416, and not right alone.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (rect == nullptr) return FALSE;
    UserLock lock;
    const RECT in = FrameInsets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// The lock is held across the whole call because PositionWindow requires it of its callers.
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    UserLock lock;
    if (FindOwn(hWnd) == nullptr) return FALSE;
    return PositionWindow(hWnd, insertAfter, x, y, cx, cy, flags) ? TRUE : FALSE;
}

// SWP_NOZORDER is what makes the null insertAfter harmless; without it null would mean HWND_TOP
// and raise the window.
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hWnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The zero position and size are ignored because of the two flags. SWP_NOACTIVATE is not given, so
// a visible top-level window may be activated as well.
BOOL BringWindowToTop(HWND hWnd) {
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL IsWindowVisible(HWND hWnd) {
    UserLock lock;
    Window* w = WindowTable::Instance().Find(hWnd);
    return w != nullptr && w->IsShown() ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    UserLock lock;
    Window* w = WindowTable::Instance().Find(hWnd);
    return w != nullptr && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
    UserLock lock;
    Window* w = WindowTable::Instance().Find(hWnd);
    return w != nullptr && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

HDWP BeginDeferWindowPos(int numWindows) {
    if (numWindows < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The count only reserves space; more positions than announced may be added.
    auto* info = new HDWP__;
    info->positions.reserve(static_cast<std::size_t>(numWindows));
    return info;
}

HDWP DeferWindowPos(HDWP info, HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy,
                    UINT flags) {
    // Null passes through, so a chain of calls that each take the previous result can be checked
    // once at its end.
    if (info == nullptr) return nullptr;
    {
        UserLock lock;
        if (FindOwn(hWnd) == nullptr) {
            delete info;  // as on Windows, a failed DeferWindowPos frees the structure
            return nullptr;
        }
    }
    info->positions.push_back({hWnd, insertAfter, x, y, cx, cy, flags});
    return info;
}

BOOL EndDeferWindowPos(HDWP info) {
    if (info == nullptr) return FALSE;
    BOOL ok = TRUE;
    // A window that fails does not stop the rest, and windows already moved stay moved; the result
    // is FALSE if at least one failed.
    for (const DeferredPosition& p : info->positions) {
        if (!SetWindowPos(p.hwnd, p.insertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = FALSE;
    }
    delete info;
    return ok;
}
