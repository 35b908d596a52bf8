// The emulated desktop: the screen, the taskbar, the system metrics and OS version the
// system reads, and the desktop-wide input state (cursor, buttons, active window, focus,
// capture). The desktop window and the taskbar ("Shell_TrayWnd", empty text, topmost)
// are the desktop's own windows, handled by the default window procedure on whichever
// thread calls them; the window tree makes them (WindowTree::DesktopWindow) and hands them
// here to be placed.
//
// Thread: guarded by the UserLock.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32 {

struct Window;

enum class TaskbarEdge { Bottom, Right, Top, Left };

class Desktop {
public:
    static Desktop& Instance();

    // The desktop's own windows, placed on the screen from now on.
    void AttachWindows(Window* desktop, Window* taskbar);

    void Configure(int width, int height, TaskbarEdge edge, int thickness);
    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    TaskbarEdge Edge() const { return edge_; }
    int TaskbarThickness() const { return thickness_; }
    RECT ScreenRect() const { return {0, 0, width_, height_}; }
    // The screen less the taskbar.
    RECT WorkArea() const;
    // GetSystemMetrics; 0 for an index the layer does not know.
    int Metric(int index) const;

    // Whether the window library exports SetLayeredWindowAttributes; systems before
    // Windows 2000 do not.
    bool layeredWindowsExported = true;

    POINT cursor{0, 0};
    bool leftDown = false;
    bool rightDown = false;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND leaveTracked = nullptr;  // the window that asked for WM_MOUSELEAVE
    HCURSOR cursorShape = nullptr;

    // Clears every reference to a window that is being freed.
    void Forget(const Window* window);

private:
    Desktop() = default;
    void PlaceTaskbar();
    Window* desktop_ = nullptr;
    Window* taskbar_ = nullptr;
    int width_ = 1920;
    int height_ = 1080;
    TaskbarEdge edge_ = TaskbarEdge::Bottom;
    int thickness_ = 40;
};

}  // namespace lumeno::win32
