// The record of one window: everything the window manager knows about it.
//
// Rectangles are kept relative to the parent's client origin (for top-level windows the
// parent is the desktop, whose client origin is the screen origin). Children are kept in
// z-order, front first. The record belongs to the WindowTable from CreateWindowExW until
// the WM_NCDESTROY of its DestroyWindow; code that calls into a window procedure must look
// the window up again by handle afterwards, as the procedure may have destroyed it.
//
// Thread: guarded by the UserLock; mutated only by the owning thread.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"
#include "win32/user32/WindowStyles.h"

namespace lumeno::win32 {

struct WindowClass;
class ThreadQueue;

struct Window {
    HWND handle = nullptr;
    WindowClass* windowClass = nullptr;
    std::u16string className;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string text;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;  // child identifier (children) — menus of top-level windows are in `menu`
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    Window* parent = nullptr;  // null only for the desktop window
    Window* owner = nullptr;
    std::vector<Window*> children;  // front to back
    std::vector<LONG_PTR> extraBytes;

    RECT rect{};        // window rectangle, parent-client coordinates
    RECT client{};      // client rectangle, parent-client coordinates
    RECT normalRect{};  // where SW_RESTORE puts a minimised or maximised window
    bool restoreToMaximized = false;

    HRGN region = nullptr;      // owned once SetWindowRgn succeeded
    HBITMAP surface = nullptr;  // top-level windows: the backing surface, owned
    bool layeredSet = false;
    BYTE alpha = 255;
    COLORREF colorKey = 0;
    DWORD layeredFlags = 0;

    RECT update{};  // bounding rectangle of the update area, client coordinates
    bool updatePending = false;
    bool erasePending = false;
    bool framePending = false;

    std::int64_t raisedAt = 0;  // top-level: last came to the front of its band (DesktopControl)
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    bool created = false;     // WM_NCCREATE has been answered
    bool needsSize = false;   // an overlapped window not told its size yet (WM_SIZE, WM_MOVE)
    bool destroying = false;  // DestroyWindow has started
    std::thread::id thread;
    ThreadQueue* queue = nullptr;  // null for the desktop's own windows (desktop, taskbar)

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool IsTopLevel() const;
    bool IsVisibleFlag() const { return (style & WS_VISIBLE) != 0; }
    // Visible itself and all its ancestors.
    bool IsShown() const;
    // The top-level window this window belongs to (itself for top-level windows).
    Window* TopLevel();
    // Screen position of the parent's client origin.
    POINT ParentOrigin() const;
    RECT ScreenRect() const;
    RECT ScreenClient() const;
    bool IsDescendantOf(const Window* other) const;
};

}  // namespace lumeno::win32
