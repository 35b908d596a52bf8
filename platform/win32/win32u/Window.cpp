/*
 * Answers questions about a window's place in the tree by following parent links up to the
 * desktop, the window whose parent is null. Visibility, screen position and ancestry all come from
 * that walk, so nothing is cached and a moved parent needs no update of its children.
 */
#include "win32/win32u/Window.h"

namespace lumeno::win32 {

bool Window::IsTopLevel() const { return parent != nullptr && parent->parent == nullptr; }

bool Window::IsShown() const {
    // The walk ends before the desktop, whose own visible flag is therefore not consulted.
    for (const Window* w = this; w != nullptr && w->parent != nullptr; w = w->parent) {
        if (!w->IsVisibleFlag()) return false;
    }
    return true;
}

Window* Window::TopLevel() {
    Window* w = this;
    while (w->parent != nullptr && !w->IsTopLevel()) w = w->parent;
    return w;
}

POINT Window::ParentOrigin() const {
    POINT origin{0, 0};
    // For a button whose parent's client area starts at (5, 30), in a top-level window whose
    // client area starts at (100, 50), the origin is (105, 80).
    for (const Window* p = parent; p != nullptr && p->parent != nullptr; p = p->parent) {
        origin.x += p->client.left;
        origin.y += p->client.top;
    }
    return origin;
}

RECT Window::ScreenRect() const {
    POINT o = ParentOrigin();
    return {rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y};
}

RECT Window::ScreenClient() const {
    POINT o = ParentOrigin();
    return {client.left + o.x, client.top + o.y, client.right + o.x, client.bottom + o.y};
}

bool Window::IsDescendantOf(const Window* other) const {
    // Starting at the parent means a window is not its own descendant.
    for (const Window* p = parent; p != nullptr; p = p->parent) {
        if (p == other) return true;
    }
    return false;
}

}  // namespace lumeno::win32
