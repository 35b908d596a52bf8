/*
 * Keeps each window's update area and pending flags, and turns them into paint messages.
 * Invalidating grows the area and registers the window with its queue; validating clears it;
 * BeginPaint takes the area over and validates it. Pending flags are cleared before their message
 * is sent, so anything a handler invalidates anew stays pending. Handlers may also destroy the
 * window, so it is looked up again before further use.
 */
#include "win32/win32u/Painting.h"

#include <algorithm>
#include <cstring>

#include "win32/gdi32/DeviceContexts.h"
#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/PaintState.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowDC.h"
#include "win32/win32u/WindowSurfaces.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

RECT ClientArea(const Window* w) {
    return {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that do not meet give an inverted result, which Empty recognises.
RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

void InvalidateArea(Window* w, const RECT* rect, bool erase, bool frame, bool children) {
    if (frame) w->framePending = true;
    // Clipped to the client area, so a rectangle wholly outside it adds nothing.
    RECT area = rect != nullptr ? Intersect(*rect, ClientArea(w)) : ClientArea(w);
    if (!Empty(area) || frame) {
        // The area is one bounding rectangle: adding (50,50,60,60) to (0,0,10,10) gives
        // (0,0,60,60), including the space between.
        if (!Empty(area)) w->update = w->updatePending ? Union(w->update, area) : area;
        w->updatePending = w->updatePending || !Empty(area) || frame;
        w->erasePending = w->erasePending || erase;
        if (w->queue != nullptr) w->queue->AddPaint(w->handle);
    }
    if (!children) return;
    // Children are invalidated whole, as the rectangle is in this window's coordinates, not
    // theirs.
    for (Window* c : w->children) InvalidateArea(c, nullptr, erase, frame, true);
}

void ValidateArea(Window* w, const RECT* rect, bool children) {
    // A rectangle that covers only part of the area changes nothing. One that covers it also drops
    // the pending erase and frame.
    if (rect == nullptr || Covers(*rect, w->update)) {
        w->updatePending = false;
        w->erasePending = false;
        w->framePending = false;
        w->update = {};
    }
    if (!children) return;
    for (Window* c : w->children) ValidateArea(c, nullptr, true);
}

void PaintFrameAndBackground(HWND hwnd) {
    Window* w = WindowTable::Instance().Find(hwnd);
    if (w == nullptr) return;
    if (w->framePending) {
        w->framePending = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
        if ((w = WindowTable::Instance().Find(hwnd)) == nullptr) return;
    }
    if (w->erasePending) {
        w->erasePending = false;
        // This context has no update-area limit, unlike the one BeginPaint makes. It is deleted
        // here as soon as the handler returns.
        HDC dc = MakeWindowContext(w, false, nullptr);
        Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        DeleteDC(dc);
    }
}

}  // namespace lumeno::win32

using namespace lumeno::win32;

namespace {
// Lookup for the public functions below, which report a bad handle through the last error.
Window* Find(HWND h) {
    Window* w = WindowTable::Instance().Find(h);
    if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}
}  // namespace

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr || paint == nullptr) return nullptr;
    std::memset(paint, 0, sizeof(*paint));
    if (w->framePending) {
        w->framePending = false;
        Send(hWnd, WM_NCPAINT, 1, 0);
        if ((w = Find(hWnd)) == nullptr) return nullptr;
    }
    // Read after WM_NCPAINT, so an area invalidated by that handler is part of this paint.
    const RECT area = w->update;
    const bool erase = w->erasePending;
    w->erasePending = false;
    // Validated before the erase message and the program's own drawing; doing it later would
    // discard whatever they invalidate.
    ValidateArea(w, nullptr, false);
    // Painting is limited to the update area, as BeginPaint's clip region is on Windows.
    paint->hdc = MakeWindowContext(w, false, &area);
    paint->rcPaint = area;
    paint->fErase = TRUE;
    if (erase) {
        // A handler that returns nonzero has erased the background, so fErase is FALSE; zero
        // leaves the erasing to the caller.
        paint->fErase =
            Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
    } else {
        paint->fErase = FALSE;
    }
    return paint->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr || paint->hdc == nullptr) return FALSE;
    ReleaseDC(hWnd, paint->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr) return FALSE;
    InvalidateArea(w, rect, erase != FALSE, false, false);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* rect) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr) return FALSE;
    ValidateArea(w, rect, false);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT rect, BOOL erase) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr) return FALSE;
    // A window with only its frame pending has an empty area and counts as having nothing to
    // update.
    const bool pending = w->updatePending && !Empty(w->update);
    if (rect != nullptr) *rect = pending ? w->update : RECT{};
    // The result and the rectangle were settled above, since the handlers run here may change the
    // area or destroy the window.
    if (pending && erase) PaintFrameAndBackground(hWnd);
    return pending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr) return FALSE;
    // A hidden window gets no message and keeps its area for later.
    if (w->updatePending && w->IsShown()) Send(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* rect, HRGN, UINT flags) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr) return FALSE;
    const bool children = (flags & RDW_ALLCHILDREN) != 0;
    if (flags & RDW_INVALIDATE) {
        // RDW_NOERASE and RDW_NOFRAME win over their opposites, and RDW_INVALIDATE wins over
        // RDW_VALIDATE.
        InvalidateArea(w, rect, (flags & RDW_ERASE) && !(flags & RDW_NOERASE),
                       (flags & RDW_FRAME) && !(flags & RDW_NOFRAME), children);
    } else if (flags & RDW_VALIDATE) {
        ValidateArea(w, rect, children);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintFrameAndBackground(hWnd);
    // The frame and background handlers may have destroyed the window or validated it, so both are
    // checked afresh.
    if ((flags & RDW_UPDATENOW) && (w = Find(hWnd)) != nullptr && w->updatePending &&
        w->IsShown()) {
        Send(hWnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}
