/*
 * The default handling of window messages. DefWindowProcW takes the UserLock and DefaultProcedure
 * looks up the window and picks the case; larger cases have their own helper. Many cases work by
 * sending a further message, so the window's own procedure can step in: a caption click becomes
 * WM_SYSCOMMAND, and SC_CLOSE becomes WM_CLOSE. A Window pointer may be stale after a Send and has
 * to be looked up again by handle. Calls into public functions such as SetFocus, which take the
 * lock themselves, sit in a UserLock::Released scope.
 */
#include <algorithm>
#include <cstring>

#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/Activation.h"
#include "win32/win32u/Cursors.h"
#include "win32/win32u/DefaultPainting.h"
#include "win32/win32u/DefaultProcedure.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/MoveSizeTracker.h"
#include "win32/win32u/NonClient.h"
#include "win32/win32u/Painting.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowClassRegistry.h"
#include "win32/win32u/WindowLifecycle.h"
#include "win32/win32u/WindowPlacement.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

POINT PointFrom(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

// Keeps the low 16 bits of each value, so negative coordinates survive the trip: Pack(-5, 10)
// gives 0x000AFFFB, which PointFrom reads back as -5 and 10.
LPARAM Pack(LONG x, LONG y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

void ClampToTracking(HWND hwnd, WINDOWPOS* pos) {
    const MINMAXINFO info = QueryMinMaxInfo(hwnd);
    // std::clamp needs its upper bound to be no less than its lower one, hence the max. The
    // minimum wins a conflict: with minimum 200 and maximum 150, the width becomes 200.
    pos->cx = std::clamp<int>(pos->cx, info.ptMinTrackSize.x,
                              std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    pos->cy = std::clamp<int>(pos->cy, info.ptMinTrackSize.y,
                              std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
}

void AfterPositionChanged(HWND hwnd, const WINDOWPOS* pos) {
    Window* w = WindowTable::Instance().Find(hwnd);
    if (w == nullptr) return;
    // Bits in the flags that say the client area kept its size or its position; they suppress
    // WM_SIZE and WM_MOVE.
    constexpr UINT kNoClientSize = 0x0800, kNoClientMove = 0x1000;
    // The rectangle and style are copied because the WM_MOVE handler may destroy the window.
    // WM_SIZE therefore reports the values from before that handler ran.
    const RECT c = w->client;
    const DWORD style = w->style;
    if (!(pos->flags & kNoClientMove)) Send(hwnd, WM_MOVE, 0, Pack(c.left, c.top));
    if (!(pos->flags & kNoClientSize)) {
        // Cleared before WM_SIZE is sent, and through a fresh lookup, as w may be gone after
        // WM_MOVE.
        if ((w = WindowTable::Instance().Find(hwnd)) != nullptr) w->needsSize = false;
        const WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                            : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                    : SIZE_RESTORED;
        Send(hwnd, WM_SIZE, kind, Pack(c.right - c.left, c.bottom - c.top));
    }
}

LPCWSTR SizingCursor(LRESULT hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT:
            return IDC_SIZEWE;
        case HTTOP:
        case HTBOTTOM:
            return IDC_SIZENS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            return IDC_SIZENWSE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            return IDC_SIZENESW;
        default:
            return IDC_ARROW;
    }
}

LRESULT OnSetCursor(Window* w, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The parent is asked first and a nonzero answer ends the matter. Only a parent that has a
    // parent of its own is asked, so the root of the window tree never gets the message.
    if (w->IsChild() && w->parent != nullptr && w->parent->parent != nullptr) {
        if (Send(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return TRUE;
        w = WindowTable::Instance().Find(hwnd);
        if (w == nullptr) return FALSE;
    }
    // The hit code is signed: HTERROR arrives as 0xFFFE and must become -2 again.
    const LRESULT hit = static_cast<short>(LOWORD(lParam));
    if (hit == HTCLIENT) {
        HCURSOR classCursor = w->windowClass != nullptr ? w->windowClass->info.hCursor : nullptr;
        // Without a class cursor the current shape stays as it is, and FALSE tells the sender that
        // nothing was set.
        if (classCursor == nullptr) return FALSE;
        UserLock::Released released;
        SetCursor(classCursor);
        return TRUE;
    }
    UserLock::Released released;
    SetCursor(LoadCursorW(nullptr, SizingCursor(hit)));
    return TRUE;
}

LRESULT OnSysCommand(HWND hwnd, WPARAM wParam) {
    // The low four bits carry the hit code or sizing edge, not the command: 0xF012, sent for a
    // caption click, is SC_MOVE, and 0xF008 is SC_SIZE with edge 8.
    const WPARAM command = wParam & 0xFFF0;
    switch (command) {
        case SC_MOVE:
            RunMoveSizeLoop(hwnd, 0);
            return 0;
        case SC_SIZE:
            RunMoveSizeLoop(hwnd, wParam & 0x000F);
            return 0;
        case SC_CLOSE:
            Send(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE: {
            UserLock::Released released;
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        }
        case SC_MAXIMIZE: {
            UserLock::Released released;
            ShowWindow(hwnd, SW_MAXIMIZE);
            return 0;
        }
        case SC_RESTORE: {
            UserLock::Released released;
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        }
        default:
            return 0;
    }
}

LRESULT OnNcLButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam) {
    const auto code = static_cast<LRESULT>(hit);
    if (code == HTCAPTION) return Send(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
    if (code >= HTLEFT && code <= HTBOTTOMRIGHT) {
        // The hit codes 10 to 17 and the WMSZ_ edges 1 to 8 list the edges in the same order, so
        // an offset converts them: HTBOTTOMRIGHT gives 17 - 10 + 1 = 8, WMSZ_BOTTOMRIGHT. Changing
        // either order breaks sizing.
        return Send(hwnd, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(code - HTLEFT + 1), lParam);
    }
    return 0;
}

// max counts the terminator, the result doesn't: "Hello" with max 4 writes "Hel" plus the zero and
// returns 3. With max 0 nothing is written, which also keeps max - 1 from wrapping around.
LRESULT CopyText(const Window* w, WPARAM max, LPARAM lParam) {
    auto* out = reinterpret_cast<LPWSTR>(lParam);
    if (out == nullptr || max == 0) return 0;
    const std::size_t n = std::min<std::size_t>(w->text.size(), max - 1);
    std::memcpy(out, w->text.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT DefaultProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowTable::Instance().Find(hwnd);
    // An unknown or already destroyed handle gets 0 for every message.
    if (w == nullptr) return 0;
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // A name may be a small resource number in place of a pointer; reading it as a string
            // would fault.
            if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
                w->text = cs->lpszName;
                WindowTable::Instance().Changed();
            }
            // Nonzero lets the creation go on; zero would abort it.
            return TRUE;
        }
        case WM_NCCALCSIZE: {
            // Both message forms start with the proposed window rectangle, which is replaced in
            // place by the client rectangle.
            RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(lParam);
            if (r != nullptr) *r = DefaultClientRect(w, *r);
            return 0;
        }
        case WM_NCHITTEST:
            return DefaultHitTest(w, PointFrom(lParam));
        case WM_NCLBUTTONDOWN:
            return OnNcLButtonDown(hwnd, wParam, lParam);
        case WM_SYSCOMMAND:
            return OnSysCommand(hwnd, wParam);
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_CLOSE: {
            UserLock::Released released;
            DestroyWindow(hwnd);
            return 0;
        }
        case WM_WINDOWPOSCHANGING: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            // The limits apply only to a real size change, and not to a minimised window, whose
            // size may lie below the minimum.
            if (pos != nullptr && !(pos->flags & SWP_NOSIZE) && !(w->style & WS_MINIMIZE) &&
                AsksMinMaxInfo(w->style)) {
                ClampToTracking(hwnd, pos);
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGED:
            AfterPositionChanged(hwnd, reinterpret_cast<WINDOWPOS*>(lParam));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
                UserLock::Released released;
                SetFocus(hwnd);
            }
            return 0;
        case WM_MOUSEACTIVATE:
            if (w->IsChild() && w->parent != nullptr && w->parent->parent != nullptr) {
                // An ancestor's nonzero answer wins; a parent that leaves the message to this
                // procedure passes it further up in turn.
                if (LRESULT r = Send(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam)) return r;
            }
            return MA_ACTIVATE;
        case WM_SETCURSOR:
            return OnSetCursor(w, hwnd, wParam, lParam);
        case WM_MOUSEWHEEL:
            // Unhandled, the wheel scrolls the nearest parent that handles it.
            if (w->IsChild() && w->parent != nullptr && w->parent->parent != nullptr)
                return Send(w->parent->handle, WM_MOUSEWHEEL, wParam, lParam);
            return 0;
        case WM_NCACTIVATE:
            // Nothing is redrawn, because PaintNonClient draws the caption alike for active and
            // inactive windows.
            return TRUE;
        case WM_ERASEBKGND:
            return EraseBackground(w, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
        case WM_NCPAINT:
            PaintNonClient(w);
            return 0;
        // The begin and end pair validates the update area; without it WM_PAINT would be generated
        // again and again.
        case WM_PAINT: {
            UserLock::Released released;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            w->text = text != nullptr ? text : u"";
            WindowTable::Instance().Changed();
            return TRUE;
        }
        case WM_GETTEXT:
            return CopyText(w, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_SETICON: {
            // Every wParam other than ICON_BIG selects the small icon. The replaced handle goes
            // back to the sender and is not destroyed here.
            HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
            HICON previous = slot;
            slot = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_GETICON:
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->bigIcon : w->smallIcon);
        default:
            return 0;
    }
}

}  // namespace
}  // namespace lumeno::win32

LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    lumeno::win32::UserLock lock;
    return lumeno::win32::DefaultProcedure(hWnd, msg, wParam, lParam);
}
