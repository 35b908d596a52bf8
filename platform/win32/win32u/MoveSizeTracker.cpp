/*
 * Drags a window or its edges with the mouse in a nested message loop. RunMoveSizeLoop checks that
 * a drag may start, captures the mouse and passes each mouse position to a Tracking object, which
 * proposes a rectangle, lets the window change it and applies it. Messages sent on the way can
 * destroy the window, so the code keeps the handle and looks the Window up again after them.
 */
#include "win32/win32u/MoveSizeTracker.h"

#include <algorithm>

#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/ActivationState.h"
#include "win32/win32u/DefaultProcedure.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/NonClient.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowPlacement.h"
#include "win32/win32u/WindowPositioner.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

struct Edges {
    bool left, top, right, bottom;
};

Edges EdgesOf(WPARAM edge) {
    return {edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT,
            edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT,
            edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT,
            edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT};
}

class Tracking {
public:
    Tracking(HWND hwnd, WPARAM edge, const MINMAXINFO& limits, RECT start, POINT origin)
        : hwnd_(hwnd), edge_(edge), limits_(limits), start_(start), origin_(origin) {}

    // Moves the window after the cursor's travel from where the loop started.
    void Follow(POINT cursor) {
        const LONG dx = cursor.x - origin_.x, dy = cursor.y - origin_.y;
        // Each step starts from the original rectangle, not the last one, so travel beyond a size
        // limit or changes made by the window do not build up.
        RECT r = start_;
        if (edge_ == 0) {
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            Send(hwnd_, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
        } else {
            Resize(r, dx, dy);
            Send(hwnd_, WM_SIZING, edge_, reinterpret_cast<LPARAM>(&r));
        }
        Window* w = WindowTable::Instance().Find(hwnd_);
        if (w == nullptr) return;
        // The rectangle is in screen coordinates but is positioned relative to the parent: a left
        // of 150 with the parent's origin at 100 becomes 50.
        const POINT o = w->ParentOrigin();
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        // For a move, a size changed in WM_MOVING is ignored.
        if (edge_ == 0) flags |= SWP_NOSIZE;
        PositionWindow(hwnd_, nullptr, r.left - o.x, r.top - o.y, r.right - r.left,
                       r.bottom - r.top, flags);
    }

private:
    void Resize(RECT& r, LONG dx, LONG dy) const {
        const Edges e = EdgesOf(edge_);
        // std::clamp needs a low bound no greater than the high one, so a maximum below the
        // minimum is raised to it.
        const LONG minW = limits_.ptMinTrackSize.x, maxW = std::max(minW, limits_.ptMaxTrackSize.x);
        const LONG minH = limits_.ptMinTrackSize.y, maxH = std::max(minH, limits_.ptMaxTrackSize.y);
        // The opposite edge stays fixed. With left 100, right 400, dx 250 and minW 120, the
        // proposed width of 50 becomes 120 and left becomes 280.
        if (e.left) r.left = r.right - std::clamp(r.right - (r.left + dx), minW, maxW);
        if (e.right) r.right = r.left + std::clamp(r.right + dx - r.left, minW, maxW);
        if (e.top) r.top = r.bottom - std::clamp(r.bottom - (r.top + dy), minH, maxH);
        if (e.bottom) r.bottom = r.top + std::clamp(r.bottom + dy - r.top, minH, maxH);
    }

    HWND hwnd_;
    WPARAM edge_;
    MINMAXINFO limits_;
    RECT start_;
    POINT origin_;
};

}  // namespace

void RunMoveSizeLoop(HWND hwnd, WPARAM edge) {
    Desktop& d = Desktop::Instance();
    Window* w = WindowTable::Instance().Find(hwnd);
    if (w == nullptr || !d.leftDown || (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
    if (edge != 0 && !(w->style & WS_THICKFRAME)) return;
    const MINMAXINFO limits = QueryMinMaxInfo(hwnd);
    // WM_GETMINMAXINFO ran the window's procedure, which may have destroyed it.
    if ((w = WindowTable::Instance().Find(hwnd)) == nullptr) return;
    Tracking tracking(hwnd, edge, limits, w->ScreenRect(), d.cursor);
    ChangeCapture(hwnd);
    Send(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    for (;;) {
        if (WindowTable::Instance().Find(hwnd) == nullptr || d.capture != hwnd) break;
        MSG msg;
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.hwnd == hwnd && msg.message == WM_MOUSEMOVE) {
            tracking.Follow(msg.pt);
            continue;
        }
        if (msg.hwnd == hwnd && msg.message == WM_LBUTTONUP) {
            tracking.Follow(msg.pt);
            break;
        }
        // Other mouse messages for the window are dropped, so the program does not act on them
        // during the drag.
        if (msg.hwnd == hwnd && msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
            continue;
        DispatchMessageW(&msg);
    }
    if (WindowTable::Instance().Find(hwnd) == nullptr) return;
    // A capture that has passed to another window is left there.
    if (d.capture == hwnd) ChangeCapture(nullptr);
    if (WindowTable::Instance().Find(hwnd) != nullptr) Send(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace lumeno::win32
