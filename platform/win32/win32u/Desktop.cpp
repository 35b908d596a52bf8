/*
 * Holds the geometry of the emulated screen and derives from it where the desktop window and the
 * taskbar lie, what is left for other windows and what the system metrics answer. Configure stores
 * the four values and, once AttachWindows has handed over the windows, writes their rectangles;
 * before that the values simply wait. WorkArea and Metric compute from the stored values at each
 * call, so they follow a change at once.
 */
#include "win32/win32u/Desktop.h"

#include "win32/gdi32/SurfaceContexts.h"
#include "win32/user32/MetricIndexes.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/Window.h"

namespace lumeno::win32 {

Desktop& Desktop::Instance() {
    // Allocated and never deleted, so code that runs during static destruction can still reach it.
    static Desktop* desktop = new Desktop;
    return *desktop;
}

void Desktop::AttachWindows(Window* desktop, Window* taskbar) {
    desktop_ = desktop;
    taskbar_ = taskbar;
    Configure(width_, height_, edge_, thickness_);
}

void Desktop::Configure(int width, int height, TaskbarEdge edge, int thickness) {
    width_ = width;
    height_ = height;
    edge_ = edge;
    thickness_ = thickness;
    SetScreenSize(width, height);
    // This check stands for both windows: PlaceTaskbar uses taskbar_ without one of its own, so
    // the two must be attached together.
    if (desktop_ == nullptr) return;  // placed when the tree makes them
    desktop_->rect = desktop_->client = desktop_->normalRect = ScreenRect();
    PlaceTaskbar();
}

void Desktop::PlaceTaskbar() {
    RECT r = ScreenRect();
    switch (edge_) {
        case TaskbarEdge::Bottom:
            // With the default 1920 × 1080 screen and a thickness of 40 the bar becomes {0, 1040,
            // 1920, 1080}, and WorkArea ends at 1040.
            r.top = r.bottom - thickness_;
            break;
        case TaskbarEdge::Right:
            r.left = r.right - thickness_;
            break;
        case TaskbarEdge::Top:
            r.bottom = r.top + thickness_;
            break;
        case TaskbarEdge::Left:
            r.right = r.left + thickness_;
            break;
    }
    taskbar_->rect = taskbar_->client = taskbar_->normalRect = r;
}

RECT Desktop::WorkArea() const {
    RECT r = ScreenRect();
    switch (edge_) {
        case TaskbarEdge::Bottom:
            r.bottom -= thickness_;
            break;
        case TaskbarEdge::Right:
            r.right -= thickness_;
            break;
        case TaskbarEdge::Top:
            r.top += thickness_;
            break;
        case TaskbarEdge::Left:
            r.left += thickness_;
            break;
    }
    return r;
}

int Desktop::Metric(int index) const {
    switch (index) {
        case SM_CXSCREEN:
            return width_;
        case SM_CYSCREEN:
            return height_;
        case SM_CYCAPTION:
            return 23;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CYMENU:
            return 20;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXMINTRACK:
            return 136;
        case SM_CYMINTRACK:
            return 39;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYSMCAPTION:
            return 17;
        case SM_CXMINIMIZED:
            return 160;
        case SM_CYMINIMIZED:
            return 28;
        case SM_CXMAXTRACK:
            // Follows the configured screen: a width of 1920 gives 1940.
            return width_ + 20;
        case SM_CYMAXTRACK:
            return height_ + 20;
        default:
            return 0;
    }
}

void Desktop::Forget(const Window* window) {
    // One window may hold several of these roles at once, so the loop does not stop at the first
    // match.
    for (HWND* h : {&active, &focus, &capture, &leaveTracked}) {
        if (*h == window->handle) *h = nullptr;
    }
}

}  // namespace lumeno::win32
