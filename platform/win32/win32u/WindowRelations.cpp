/*
 * Answers questions about windows by following the parent, owner and children links of their
 * records under the UserLock, and gives back handles, not records. A children list runs from front
 * to back, so searches find the frontmost match first. IsWindow and FindWindowW try this process's
 * windows and then ask ForeignWindows, if one is active; the other functions see only the local
 * table.
 */
#include "win32/win32u/WindowRelations.h"

#include <algorithm>

#include "win32/base/NameCompare.h"
#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/ForeignWindows.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowClassRegistry.h"
#include "win32/win32u/WindowTable.h"
#include "win32/win32u/WindowTree.h"

using namespace lumeno::win32;

namespace {

Window* Find(HWND h) {
    Window* w = WindowTable::Instance().Find(h);
    if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// A class may be given by name or as an atom stored in the pointer's value, which must not be read
// as a string. Null has to be tested first, because it would also pass as an atom.
bool ClassMatches(const Window* w, LPCWSTR className) {
    if (className == nullptr) return true;
    if (IS_INTRESOURCE(className)) {
        return w->windowClass != nullptr &&
               w->windowClass->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className));
    }
    return NamesEqual(w->className, NameFromPointer(className));
}

}  // namespace

BOOL IsWindow(HWND hWnd) {
    UserLock lock;
    if (WindowTable::Instance().Find(hWnd) != nullptr) return TRUE;
    ForeignWindows* others = ForeignWindows::Active();
    return others != nullptr && others->IsForeign(hWnd) && others->IsWindow(hWnd) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hWnd) {
    UserLock lock;
    Window* p = WindowTable::Instance().Find(parent);
    // The climb ends at the first window that is not a child, so a control in a popup is not a
    // child of the popup's owner. A window is not its own child.
    for (Window* w = WindowTable::Instance().Find(hWnd); w != nullptr && w->IsChild();
         w = w->parent) {
        if (w->parent == p) return TRUE;
    }
    return FALSE;
}

HWND GetDesktopWindow() {
    UserLock lock;
    return WindowTree::DesktopWindow()->handle;
}

HWND GetParent(HWND hWnd) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr || w->parent == nullptr) return nullptr;
    // A top-level window has a parent record too, but that one is not reported. An overlapped
    // window gives null even when it is owned; GetWindow with GW_OWNER tells.
    if (w->IsChild()) return w->parent->handle;
    if ((w->style & WS_POPUP) && w->owner != nullptr) return w->owner->handle;
    return nullptr;
}

HWND GetWindow(HWND hWnd, UINT cmd) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr) return nullptr;
    // These two commands come before the parent test so that they also work for a window without a
    // parent; GetTopWindow(nullptr) relies on this for the desktop window.
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
    if (cmd == GW_OWNER) return w->owner != nullptr ? w->owner->handle : nullptr;
    if (w->parent == nullptr) return nullptr;
    const auto& siblings = w->parent->children;
    // The steps below rely on the window being in its parent's list. With children A, B, C,
    // GW_HWNDNEXT of B is C and of C is null.
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (cmd) {
        case GW_HWNDFIRST:
            return siblings.front()->handle;
        case GW_HWNDLAST:
            return siblings.back()->handle;
        case GW_HWNDNEXT:
            return (it + 1) == siblings.end() ? nullptr : (*(it + 1))->handle;
        case GW_HWNDPREV:
            return it == siblings.begin() ? nullptr : (*(it - 1))->handle;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd) {
    return GetWindow(hWnd != nullptr ? hWnd : GetDesktopWindow(), GW_CHILD);
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    UserLock lock;
    for (Window* w : WindowTree::DesktopWindow()->children) {
        if (!ClassMatches(w, className)) continue;
        if (windowName != nullptr && !NamesEqual(w->text, windowName)) continue;
        return w->handle;
    }
    ForeignWindows* others = ForeignWindows::Active();
    return others != nullptr ? others->FindElsewhere(className, windowName) : nullptr;
}

HWND GetDlgItem(HWND parent, int id) {
    UserLock lock;
    Window* p = Find(parent);
    if (p == nullptr) return nullptr;
    for (Window* c : p->children) {
        // Looks at direct children only, and if two share an id the one in front wins.
        if (c->IsChild() && c->id == id) return c->handle;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    UserLock lock;
    Window* w = Find(hWnd);
    // 0 is also the result for an unknown or non-child window, so it does not prove that the id is
    // 0.
    return w != nullptr && w->IsChild() ? static_cast<int>(w->id) : 0;
}
