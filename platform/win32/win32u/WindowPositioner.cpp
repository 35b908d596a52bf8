/*
 * Carries out one change of a window's position, size, z-order or visibility, with the messages,
 * painting and activation that go with it. PositionWindow first strips the request of what would
 * change nothing, lets the window edit it, then computes and stores the new rectangles before it
 * touches z-order, visibility, painting and activation, and reports the outcome last. A message
 * handler may destroy the window, so the record is looked up again by handle before it is used
 * after a send.
 */
#include "win32/win32u/WindowPositioner.h"

#include <algorithm>

#include "win32/user32/PlacementFlags.h"
#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/ActivationState.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/PaintState.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {
namespace {

Window* Find(HWND h) { return WindowTable::Instance().Find(h); }

// Reduces the request to real changes, so that SWP_SHOWWINDOW and SWP_HIDEWINDOW left in the flags
// mean a true change of visibility. For a window at {100, 100, 500, 400}, a request for 100, 100,
// 400, 300 gains both SWP_NOMOVE and SWP_NOSIZE. Negative sizes count as 0.
UINT Normalise(const Window* w, HWND& insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (w->IsVisibleFlag()) {
        flags &= ~SWP_SHOWWINDOW;
    } else {
        flags &= ~SWP_HIDEWINDOW;
    }
    if (!(flags & SWP_NOSIZE) && std::max(cx, 0) == w->rect.right - w->rect.left &&
        std::max(cy, 0) == w->rect.bottom - w->rect.top) {
        flags |= SWP_NOSIZE;
    }
    if (!(flags & SWP_NOMOVE) && x == w->rect.left && y == w->rect.top) flags |= SWP_NOMOVE;
    // The topmost band is for top-level windows only. insertAfter is a reference, so the replaced
    // value is also what the window sees in WINDOWPOS.
    if (!w->IsTopLevel() && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        insertAfter = HWND_TOP;
    }
    return flags;
}

bool SameSize(const RECT& a, const RECT& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// Keeps the low 16 bits of each value, with negative ones in two's complement: Pack(-8, 31) gives
// 0x001FFFF8. A receiver must read the halves as signed.
LPARAM Pack(LONG x, LONG y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

}  // namespace

void SendSizeAndMove(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w == nullptr) return;
    // Cleared before the sends, so code run by the WM_SIZE handler already finds it off.
    w->needsSize = false;
    const RECT c = w->client;
    const WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                        : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                   : SIZE_RESTORED;
    Send(hwnd, WM_SIZE, kind, Pack(c.right - c.left, c.bottom - c.top));
    // The handler of WM_SIZE may have destroyed or moved the window, so WM_MOVE reads the client
    // position afresh instead of using the copy in c.
    if ((w = Find(hwnd)) == nullptr) return;
    Send(hwnd, WM_MOVE, 0, Pack(w->client.left, w->client.top));
}

bool PositionWindow(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(hwnd);
    if (w == nullptr || w->parent == nullptr) return false;
    flags = Normalise(w, insertAfter, x, y, cx, cy, flags);

    WINDOWPOS pos{hwnd, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        // The window may rewrite the request through the pointer, for example add SWP_NOSIZE to
        // refuse a new size, so from here on pos and its flags count and not the arguments.
        Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if ((w = Find(hwnd)) == nullptr) return false;
        flags = pos.flags;
    }

    // Taken after WM_WINDOWPOSCHANGING, whose handler may itself have moved the window.
    const RECT oldRect = w->rect;
    const RECT oldClient = w->client;
    RECT rect = oldRect;
    if (!(flags & SWP_NOMOVE)) {
        rect = {pos.x, pos.y, pos.x + (rect.right - rect.left), pos.y + (rect.bottom - rect.top)};
    }
    // Must follow the move, since right and bottom are measured from the new left and top. The
    // size is held to 0 again because the handler may have written a negative one.
    if (!(flags & SWP_NOSIZE)) {
        rect.right = rect.left + std::max(pos.cx, 0);
        rect.bottom = rect.top + std::max(pos.cy, 0);
    }
    RECT client;
    if (!(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) {
        // On the way in, rgrc[0] is the new window rectangle; on return it holds the client
        // rectangle. SWP_FRAMECHANGED forces this even at an unchanged size.
        NCCALCSIZE_PARAMS params{{rect, oldRect, oldClient}, &pos};
        Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if ((w = Find(hwnd)) == nullptr) return false;
        client = params.rgrc[0];
    } else {
        // In a plain move the frame stays the same, so the client area shifts with the window:
        // from left 100 to 150, a client left of 108 becomes 158.
        const LONG dx = rect.left - oldRect.left, dy = rect.top - oldRect.top;
        client = {oldClient.left + dx, oldClient.top + dy, oldClient.right + dx,
                  oldClient.bottom + dy};
    }
    w->rect = rect;
    w->client = client;
    bool reordered = false;
    if (!(flags & SWP_NOZORDER)) {
        // Coming to the front again counts too: it puts the window before other
        // processes' windows on the desktop (Window::raisedAt).
        const std::int64_t raisedAt = w->raisedAt;
        const DWORD topmost = w->exStyle & WS_EX_TOPMOST;
        reordered = WindowTree::Place(w, pos.hwndInsertAfter) || w->raisedAt != raisedAt ||
                    (w->exStyle & WS_EX_TOPMOST) != topmost;
        if (w->IsTopLevel() && !(flags & SWP_NOOWNERZORDER)) WindowTree::RaiseOwned(w);
    }
    const bool showing = (flags & SWP_SHOWWINDOW) != 0;
    const bool hiding = (flags & SWP_HIDEWINDOW) != 0;
    if (showing) w->style |= WS_VISIBLE;
    if (hiding) w->style &= ~WS_VISIBLE;

    // Either rectangle counts, since a changed frame can resize the client area inside an
    // unchanged window.
    const bool resized = !SameSize(client, oldClient) || !SameSize(rect, oldRect);
    const bool iconic = (w->style & WS_MINIMIZE) != 0;  // a minimised window has no area to paint
    // Showing invalidates the window even under SWP_NOREDRAW; a visible window needs a new size or
    // frame, so a plain move invalidates nothing here.
    if (!iconic && (showing || (w->IsVisibleFlag() && !(flags & SWP_NOREDRAW) &&
                                (resized || (flags & SWP_FRAMECHANGED))))) {
        InvalidateArea(w, nullptr, true, true, showing);
    }
    if (!(flags & SWP_NOACTIVATE) && w->IsTopLevel() && w->IsVisibleFlag() &&
        TakesImplicitActivation(hwnd)) {
        Activate(hwnd, false);
        if ((w = Find(hwnd)) == nullptr) return false;
    }
    if (showing && !(flags & SWP_NOREDRAW)) {
        PaintFrameAndBackground(hwnd);
        if ((w = Find(hwnd)) == nullptr) return false;
    }

    // The extra bits go only into the WINDOWPOS sent below. Activation alone is not counted as a
    // change.
    UINT changed = flags;
    if (client.left == oldClient.left && client.top == oldClient.top) changed |= kNoClientMove;
    if (SameSize(client, oldClient)) changed |= kNoClientSize;
    constexpr UINT kNoGeometryChange = SWP_NOSIZE | SWP_NOMOVE | kNoClientSize | kNoClientMove;
    constexpr UINT kStateChanges = SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW;
    if ((changed & kNoGeometryChange) == kNoGeometryChange && !(changed & kStateChanges) &&
        !reordered) {
        return true;
    }
    WINDOWPOS done{hwnd,     pos.hwndInsertAfter,    rect.left,
                   rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   changed};
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    // Activation passes on only after the hidden window has had its last message from here. Only
    // the handle is used, as w may be stale after the send.
    if (hiding) {
        Desktop& d = Desktop::Instance();
        Window* active = Find(d.active);
        if (active != nullptr && (active->handle == hwnd)) ActivateNext(hwnd);
    }
    return true;
}

}  // namespace lumeno::win32
