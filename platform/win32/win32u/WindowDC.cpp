/*
 * Makes device contexts that draw into the backing surface of a window's top-level window.
 * MakeWindowContext brings all rectangles into surface coordinates, cuts the drawable area down
 * step by step, and then shifts it so that the context's origin is the corner of the client area
 * or frame. GetDC and GetWindowDC differ only in which of these two they start from.
 */
#include "win32/win32u/WindowDC.h"

#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/SurfaceContexts.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowSurfaces.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

RECT Moved(const RECT& r, POINT by) {
    return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

// A window's rectangles in the coordinates of its top-level window's surface.
POINT SurfaceOrigin(const Window* top) {
    const RECT r = top->ScreenRect();
    return {-r.left, -r.top};
}

}  // namespace

// Called for each context made, so the surface catches up with a changed window size here. The
// first call creates it.
HBITMAP SurfaceOf(Window* top) {
    const int width = top->rect.right - top->rect.left;
    const int height = top->rect.bottom - top->rect.top;
    if (top->surface == nullptr) {
        top->surface = CreateSurface(width, height, RGB(255, 255, 255));
    } else {
        ResizeSurface(top->surface, width, height, RGB(255, 255, 255));
    }
    return top->surface;
}

HDC MakeWindowContext(Window* w, bool wholeWindow, const RECT* paintArea) {
    Window* top = w->TopLevel();
    // With the top-level window at screen position (100, 50), this is (-100, -50).
    const POINT toSurface = SurfaceOrigin(top);
    const RECT frame = Moved(w->ScreenRect(), toSurface);
    const RECT client = Moved(w->ScreenClient(), toSurface);
    const RECT own = wholeWindow ? frame : client;
    RectList area{own};
    // Clips to each ancestor up to and including the top-level window. Stopping at its parent
    // leaves the desktop out.
    for (const Window* p = w->parent; p != nullptr && p != top->parent; p = p->parent) {
        area = Intersect(area, Moved(p->ScreenClient(), toSurface));
    }
    for (const Window* c : w->children) {
        // Hidden children are not cut out, so the parent can draw where they lie.
        if (c->IsVisibleFlag()) area = Subtract(area, Moved(c->ScreenRect(), toSurface));
    }
    {
        GdiLock gdi;
        if (const Region* region = GdiObjects::Instance().FindRegion(w->region)) {
            // Region rectangles count from the window's frame corner, so the frame offset is used
            // even for a client context.
            area = Intersect(area, Offset(Normalize(region->rects), frame.left, frame.top));
        }
    }
    // The paint area comes in client coordinates, also when the whole window is drawn.
    if (paintArea != nullptr) area = Intersect(area, Moved(*paintArea, {client.left, client.top}));
    const POINT origin{own.left, own.top};
    // If the client area starts at (8, 31) in the surface, the area is shifted by (-8, -31) and
    // drawing at (0, 0) hits that corner.
    return CreateSurfaceDC(SurfaceOf(top), origin, Offset(area, -origin.x, -origin.y), w->handle);
}

}  // namespace lumeno::win32

using namespace lumeno::win32;

namespace {

HDC ContextOf(HWND hWnd, bool wholeWindow) {
    UserLock lock;
    if (hWnd == nullptr) return CreateSurfaceDC(nullptr, {0, 0}, {}, nullptr);
    Window* w = WindowTable::Instance().Find(hWnd);
    // The desktop window has no parent and gets no context by its handle.
    if (w == nullptr || w->parent == nullptr) return nullptr;
    return MakeWindowContext(w, wholeWindow, nullptr);
}

}  // namespace

HDC GetDC(HWND hWnd) { return ContextOf(hWnd, false); }

HDC GetWindowDC(HWND hWnd) { return ContextOf(hWnd, true); }

int ReleaseDC(HWND hWnd, HDC hdc) {
    // A context is freed only when given back with the window it was made for.
    if (hdc == nullptr || WindowOfDC(hdc) != hWnd) return 0;
    return DeleteDC(hdc) ? 1 : 0;
}
