/*
 * Works out the frame, caption and menu bar from a window's styles and the desktop's metrics.
 * FrameThickness is the base: FrameInsets adds the caption and menu bar to it, DefaultClientRect
 * subtracts those insets, and DefaultHitTest walks the same bands from the outside in. These must
 * agree, or clicks would land on parts drawn elsewhere. Only QueryMinMaxInfo sends a message.
 */
#include "win32/win32u/NonClient.h"

#include "win32/user32/MetricIndexes.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/DefaultProcedure.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

int Metric(int index) { return Desktop::Instance().Metric(index); }

bool Inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

SIZE FrameThickness(DWORD style, DWORD exStyle) {
    SIZE t{0, 0};
    if (style & WS_THICKFRAME) {
        t = {Metric(SM_CXFRAME), Metric(SM_CYFRAME)};
    } else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)) {
        t = {Metric(SM_CXDLGFRAME), Metric(SM_CYDLGFRAME)};
    } else if ((style & WS_BORDER) || !(style & (WS_CHILD | WS_POPUP))) {
        // WS_OVERLAPPED has no bit of its own, so an overlapped window is one with neither
        // WS_CHILD nor WS_POPUP.
        t = {Metric(SM_CXBORDER), Metric(SM_CYBORDER)};
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        t.cx += Metric(SM_CXEDGE);
        t.cy += Metric(SM_CYEDGE);
    }
    return t;
}

RECT FrameInsets(DWORD style, DWORD exStyle, bool menuBar) {
    const SIZE t = FrameThickness(style, exStyle);
    RECT insets{t.cx, t.cy, t.cx, t.cy};
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain nonzero
    // test would give bordered windows a caption. With a frame of 4, a caption of 20 and a menu of
    // 18, the top inset is 42 and the others 4.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        insets.top += Metric((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    }
    if (menuBar) insets.top += Metric(SM_CYMENU);
    return insets;
}

bool HasMenuBar(const Window* window) { return !window->IsChild() && window->menu != nullptr; }

RECT DefaultClientRect(const Window* window, const RECT& r) {
    if (window->style & WS_MINIMIZE) return {r.left, r.top, r.left, r.top};
    const RECT in = FrameInsets(window->style, window->exStyle, HasMenuBar(window));
    RECT c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    // A window smaller than its insets gets an empty client area, not an inverted one.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

LRESULT DefaultHitTest(const Window* window, POINT p) {
    const RECT r = window->ScreenRect();
    if (!Inside(r, p)) return HTNOWHERE;
    if (Inside(window->ScreenClient(), p)) return HTCLIENT;
    // Any point of a minimised window outside its client area acts as caption.
    if (window->style & WS_MINIMIZE) return HTCAPTION;
    const SIZE t = FrameThickness(window->style, window->exStyle);
    const bool left = p.x < r.left + t.cx, right = p.x >= r.right - t.cx;
    const bool top = p.y < r.top + t.cy, bottom = p.y >= r.bottom - t.cy;
    if ((window->style & WS_THICKFRAME) && (left || right || top || bottom)) {
        // Corners reach a caption's height along each edge, as the sizing cursor shows.
        const int corner = Metric(SM_CYCAPTION);
        const bool nearLeft = p.x < r.left + corner, nearRight = p.x >= r.right - corner;
        const bool nearTop = p.y < r.top + corner, nearBottom = p.y >= r.bottom - corner;
        // With a frame of 4 and a caption height of 20, a point on the top edge 10 from the left
        // gives HTTOPLEFT, and one 30 from the left gives HTTOP. Corners must be tested before
        // plain edges, which would otherwise claim these points.
        if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
        return left ? HTLEFT : HTRIGHT;
    }
    if (left || right || top || bottom) return HTBORDER;
    const int captionBottom =
        r.top + t.cy +
        (((window->style & WS_CAPTION) == WS_CAPTION)
             ? Metric((window->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION)
             : 0);
    // The frame bands are already ruled out, so only the caption, the menu bar and leftover points
    // remain.
    if (p.y < captionBottom) return HTCAPTION;
    if (HasMenuBar(window)) return HTMENU;
    return HTNOWHERE;
}

bool AsksMinMaxInfo(DWORD style) {
    return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
}

MINMAXINFO DefaultMinMaxInfo(const Window* window) {
    const Desktop& d = Desktop::Instance();
    const SIZE t = FrameThickness(window->style, window->exStyle);
    MINMAXINFO info{};
    // A maximised window hides its frame off screen: with a frame of 4 on a screen 1920 wide, it
    // is 1928 wide and starts at -4.
    info.ptMaxSize = {d.ScreenWidth() + 2 * t.cx, d.ScreenHeight() + 2 * t.cy};
    info.ptMaxPosition = {-t.cx, -t.cy};
    info.ptMinTrackSize = {d.Metric(SM_CXMINTRACK), d.Metric(SM_CYMINTRACK)};
    info.ptMaxTrackSize = {d.Metric(SM_CXMAXTRACK), d.Metric(SM_CYMAXTRACK)};
    return info;
}

MINMAXINFO QueryMinMaxInfo(HWND hwnd) {
    Window* w = WindowTable::Instance().Find(hwnd);
    if (w == nullptr) return {};
    // The answer is a local copy and w is not used after the send, so a window destroyed by its
    // handler does no harm here.
    MINMAXINFO info = DefaultMinMaxInfo(w);
    if (AsksMinMaxInfo(w->style)) Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

}  // namespace lumeno::win32
