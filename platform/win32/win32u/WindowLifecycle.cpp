/*
 * Creates and destroys windows, in both cases by sending a fixed sequence of messages. Creation
 * checks its arguments, builds and links the record, asks the hooks, and then sends WM_NCCREATE,
 * WM_NCCALCSIZE and WM_CREATE before showing the window. Destruction hides the window, destroys
 * the windows it owns, gives up capture and focus, sends WM_DESTROY from the top down and
 * WM_NCDESTROY from the bottom up, and frees each record. Application code runs at many of these
 * steps, so the handle is the lasting reference and the record pointer is looked up again.
 */
#include "win32/win32u/WindowLifecycle.h"

#include <algorithm>
#include <vector>

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/Activation.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/ForeignWindows.h"
#include "win32/win32u/MenuTable.h"
#include "win32/win32u/Menus.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/NonClient.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowClassRegistry.h"
#include "win32/win32u/WindowPlacement.h"
#include "win32/win32u/WindowPositioner.h"
#include "win32/win32u/WindowTable.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {
namespace {

// Where overlapped windows go when their creator leaves the place to the system.
int cascade = 0;
// CW_USEDEFAULT in x or cx decides for the pair, so y or cy is then ignored. Only overlapped
// windows get a real default; others get 0.
void ApplyDefaults(CREATESTRUCTW& cs, bool overlapped) {
    const RECT work = Desktop::Instance().WorkArea();
    if (cs.x == CW_USEDEFAULT) {
        if (overlapped) {
            // Steps run 0, 26, 52 up to 182, and the ninth window starts again at 0.
            const int step = 26 * (cascade++ % 8);
            cs.x = work.left + step;
            cs.y = work.top + step;
        } else {
            cs.x = cs.y = 0;
        }
    }
    if (cs.cx == CW_USEDEFAULT) {
        if (overlapped) {
            cs.cx = (work.right - work.left) * 3 / 4;
            cs.cy = (work.bottom - work.top) * 3 / 4;
        } else {
            cs.cx = cs.cy = 0;
        }
    }
}

// Sends WM_DESTROY to the window and then to its children, top-down.
void SendDestroy(HWND hwnd) {
    Send(hwnd, WM_DESTROY, 0, 0);
    Window* w = WindowTable::Instance().Find(hwnd);
    if (w == nullptr) return;
    std::vector<HWND> children;
    // Handles are copied first, because a child's procedure may destroy windows and change the
    // list during the loop.
    for (Window* c : w->children) children.push_back(c->handle);
    for (HWND c : children) {
        // Marked beforehand, so that a child calling DestroyWindow on itself from its WM_DESTROY
        // returns at once and does not start a second destruction.
        if (Window* cw = WindowTable::Instance().Find(c)) cw->destroying = true;
        SendDestroy(c);
    }
}

// Sends WM_NCDESTROY to the children and then to the window, bottom-up, freeing each.
void SendNcDestroyAndFree(HWND hwnd) {
    Window* w = WindowTable::Instance().Find(hwnd);
    if (w == nullptr) return;
    std::vector<HWND> children;
    for (Window* c : w->children) children.push_back(c->handle);
    // Children go first, so the parent's record still exists while they handle their last message.
    for (HWND c : children) SendNcDestroyAndFree(c);
    Send(hwnd, WM_NCDESTROY, 0, 0);
    w = WindowTable::Instance().Find(hwnd);
    if (w != nullptr) WindowTree::Free(w);
}

void ReleaseInputState(Window* w) {
    Desktop& d = Desktop::Instance();
    Window* capture = WindowTable::Instance().Find(d.capture);
    if (capture != nullptr && (capture == w || capture->IsDescendantOf(w))) {
        const HWND old = d.capture;
        // Cleared before the message is sent, so the procedure that is told of the loss already
        // finds the capture gone.
        d.capture = nullptr;
        Send(old, WM_CAPTURECHANGED, 0, 0);
    }
    Window* focus = WindowTable::Instance().Find(d.focus);
    if (focus != nullptr && (focus == w || focus->IsDescendantOf(w))) d.focus = nullptr;
}

// Frees a window whose creation failed after its record was made.
void DestroyFailedCreation(HWND hwnd, bool created) {
    // With created set, WM_CREATE has been sent and the window gets the full destruction sequence.
    // Otherwise the hook or WM_NCCREATE refused it, and only WM_NCDESTROY is sent.
    if (created) {
        SendDestroy(hwnd);
        SendNcDestroyAndFree(hwnd);
    } else if (Window* w = WindowTable::Instance().Find(hwnd)) {
        Send(hwnd, WM_NCDESTROY, 0, 0);
        if ((w = WindowTable::Instance().Find(hwnd)) != nullptr) WindowTree::Free(w);
    }
}

}  // namespace
}  // namespace lumeno::win32

using namespace lumeno::win32;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    UserLock lock;
    Window* desktop = WindowTree::DesktopWindow();  // also registers the desktop's own classes
    WindowClass* windowClass = WindowClassRegistry::Instance().Find(className);
    if (windowClass == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parentWindow = parent != nullptr ? WindowTable::Instance().Find(parent) : nullptr;
    if (parent != nullptr && parentWindow == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) && parentWindow == nullptr) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // For a child the menu argument is its identifier and not a menu, so it is not checked.
    if (menu != nullptr && !(style & WS_CHILD) && !MenuTable::Instance().IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }

    if (menu == nullptr && !(style & WS_CHILD) && windowClass->info.lpszMenuName != nullptr) {
        menu = LoadMenuW(instance, windowClass->info.lpszMenuName);  // the class's menu
    }
    // The argument checks all come before this point, where there is nothing to undo. Once the
    // record is in the table, a refused creation has to go through DestroyFailedCreation.
    auto* w = new Window;
    w->windowClass = windowClass;
    // Counts the window on its class, which keeps the class from being unregistered while the
    // window exists.
    WindowClassRegistry::Instance().Retain(windowClass);
    w->className = windowClass->name;
    w->proc = windowClass->info.lpfnWndProc;
    w->instance = instance;
    // Rounds up to whole slots: with an 8-byte LONG_PTR, 12 extra bytes give (12 + 7) / 8 = 2
    // slots.
    w->extraBytes.assign((windowClass->info.cbWndExtra + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR),
                         0);
    ThreadQueue& queue = ThreadQueue::Current();
    w->queue = &queue;
    w->thread = queue.thread;
    const bool child = (style & WS_CHILD) != 0;
    if (child) {
        w->parent = parentWindow;
        w->id = reinterpret_cast<LONG_PTR>(menu);
    } else {
        w->parent = desktop;
        w->menu = menu;
        // An owner is always a top-level window, so naming a button here makes the window that
        // contains it the owner.
        if (parentWindow != nullptr && parentWindow != desktop) w->owner = parentWindow->TopLevel();
    }
    const bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    if (w->parent == desktop) {
        style |= WS_CLIPSIBLINGS;
        if (overlapped) style |= WS_CAPTION;
    }
    if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME))) {
        exStyle |= WS_EX_WINDOWEDGE;
    }
    const bool visible = (style & WS_VISIBLE) != 0;
    // The window starts hidden whatever was asked for. ShowWindow makes it visible at the end,
    // once WM_CREATE has succeeded. The CREATESTRUCTW below still carries the requested bits.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    // Handles carry the process's desktop slot.
    if (ForeignWindows* others = ForeignWindows::Active()) others->EnsureJoined();
    const HWND hwnd = WindowTable::Instance().Add(w, WindowTable::Instance().ProcessSlot());
    w->handle = hwnd;
    WindowTree::LinkAtTop(w);

    CREATESTRUCTW cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    ApplyDefaults(cs, overlapped);
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    // The hook gets a pointer to cs itself, so a position or size it changes is used below. A
    // nonzero answer cancels the creation.
    if (RunHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd),
                 reinterpret_cast<LPARAM>(&cbt)) != 0) {
        DestroyFailedCreation(hwnd, false);
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    if (AsksMinMaxInfo(w->style)) {
        const MINMAXINFO info = QueryMinMaxInfo(hwnd);
        // The inner max keeps the upper bound from falling below the lower, which std::clamp
        // requires. With a minimum of 120 and a maximum of 100, the width becomes 120.
        cs.cx = std::clamp<int>(cs.cx, info.ptMinTrackSize.x,
                                std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
        cs.cy = std::clamp<int>(cs.cy, info.ptMinTrackSize.y,
                                std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
    }
    // The query may have run the window's procedure, which may have destroyed the window. The same
    // check follows the later messages.
    if ((w = WindowTable::Instance().Find(hwnd)) == nullptr) return nullptr;
    // A negative size becomes 0, so the rectangle is never inverted.
    w->rect = w->normalRect =
        RECT{cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0)};
    w->client = w->rect;

    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyFailedCreation(hwnd, false);
        return nullptr;
    }
    if ((w = WindowTable::Instance().Find(hwnd)) == nullptr) return nullptr;
    w->created = true;
    RECT client = w->rect;
    // The window rectangle goes in and the procedure turns it into the client rectangle in place.
    // Until then the client area equals the whole window.
    Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    if ((w = WindowTable::Instance().Find(hwnd)) == nullptr) return nullptr;
    w->client = client;

    if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyFailedCreation(hwnd, true);
        return nullptr;
    }
    if ((w = WindowTable::Instance().Find(hwnd)) == nullptr) return nullptr;
    // An overlapped window is told its size when it is first shown; the others now.
    if (overlapped) {
        w->needsSize = true;
    } else {
        SendSizeAndMove(hwnd);
        if (WindowTable::Instance().Find(hwnd) == nullptr) return nullptr;
    }
    if (visible) ShowWindow(hwnd, SW_SHOW);
    // Showing the window runs application code too, so a handle is returned only if the window is
    // still there.
    return WindowTable::Instance().Find(hwnd) != nullptr ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
    UserLock lock;
    Window* w = WindowTable::Instance().Find(hWnd);
    // The desktop window has no parent and the desktop's own windows have no queue, so neither can
    // be destroyed here.
    if (w == nullptr || w->parent == nullptr || w->queue == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->thread != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A repeated call during destruction, for example from a WM_DESTROY handler, succeeds without
    // doing anything.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Hidden while its record and children are still complete, before any destroy message is sent.
    if (w->IsVisibleFlag()) {
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    if ((w = WindowTable::Instance().Find(hWnd)) == nullptr) return TRUE;
    std::vector<HWND> owned;
    for (Window* o : WindowTree::OwnedWindows(w)) {
        // Handles are collected because each DestroyWindow below may remove other windows of the
        // list. Windows already being destroyed are left to the call that started it.
        if (!o->destroying) owned.push_back(o->handle);
    }
    for (HWND h : owned) DestroyWindow(h);
    if ((w = WindowTable::Instance().Find(hWnd)) == nullptr) return TRUE;
    // Capture and focus are given up before WM_DESTROY, also when a descendant holds them.
    ReleaseInputState(w);
    SendDestroy(hWnd);
    SendNcDestroyAndFree(hWnd);
    return TRUE;
}
