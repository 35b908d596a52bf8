/*
 * Keeps each parent's `children` list in front-to-back order and builds and frees the window
 * records in it. Insertions go through InsertInBand, which holds a top-level window inside its
 * topmost or ordinary band. Place and RaiseOwned therefore unlink the window first and compute the
 * new index on the shortened list. Linking and unlinking both tell WindowTable through Changed.
 * The desktop and its taskbar are made on the first DesktopWindow call, and Free takes a subtree
 * apart from the leaves up.
 */
#include "win32/win32u/WindowTree.h"

#include <algorithm>
#include <chrono>

#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/user32/PlacementFlags.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/MenuTable.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowClassRegistry.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

bool IsTopmost(const Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Index of the first sibling outside the topmost band.
std::size_t TopmostCount(const std::vector<Window*>& siblings) {
    std::size_t n = 0;
    while (n < siblings.size() && IsTopmost(siblings[n])) ++n;
    return n;
}

// The window must have a parent, must not be in the list yet, and must already carry its final
// WS_EX_TOPMOST bit, since that bit picks the band. With two topmost windows among five, an
// ordinary window wanting index 0 lands at 2, and a topmost one wanting 4 also lands at 2, behind
// its band.
void InsertInBand(Window* window, std::size_t wanted) {
    auto& siblings = window->parent->children;
    if (window->IsTopLevel()) {
        const std::size_t band = TopmostCount(siblings);
        wanted = IsTopmost(window) ? std::min(wanted, band) : std::max(wanted, band);
        // Tested after the clamp, so an ordinary window that asked for 0 and was moved back to the
        // band's edge still counts as raised.
        if (wanted == (IsTopmost(window) ? 0 : band)) {
            window->raisedAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
        }
    }
    // Child windows have no band to clamp them, so an index past the end is turned into an append
    // here.
    siblings.insert(
        siblings.begin() + static_cast<std::ptrdiff_t>(std::min(wanted, siblings.size())), window);
    WindowTable::Instance().Changed();
}

// Fills the record directly, with no creation messages. The class must be registered already; the
// reference retained here is given back in Free. The new window is not linked into its parent's
// list, which is left to the caller.
Window* MakeDesktopWindow(const char16_t* className, DWORD style, DWORD exStyle, Window* parent) {
    auto* w = new Window;
    w->windowClass = WindowClassRegistry::Instance().Find(className);
    WindowClassRegistry::Instance().Retain(w->windowClass);
    w->className = className;
    w->proc = w->windowClass->info.lpfnWndProc;
    w->style = style;
    w->exStyle = exStyle;
    w->parent = parent;
    w->created = true;
    w->handle = WindowTable::Instance().Add(w, WindowTable::kDesktopSlot);
    return w;
}

Window* MakeDesktopWindows() {
    Window* desktop =
        MakeDesktopWindow(WindowClassRegistry::kDesktopClass,
                          WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, nullptr);
    Window* taskbar = MakeDesktopWindow(WindowClassRegistry::kTaskbarClass,
                                        WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS,
                                        WS_EX_TOOLWINDOW | WS_EX_TOPMOST, desktop);
    InsertInBand(taskbar, 0);
    Desktop::Instance().AttachWindows(desktop, taskbar);
    return desktop;
}

}  // namespace

Window* WindowTree::DesktopWindow() {
    // Built once, on first use. Nothing that MakeDesktopWindows runs may call DesktopWindow,
    // because re-entering a static's initialisation is undefined.
    static Window* desktop = MakeDesktopWindows();
    return desktop;
}

void WindowTree::LinkAtTop(Window* window) { InsertInBand(window, 0); }

// Leaves `parent` set, so the caller can insert the window again under the same parent. The
// desktop has no parent and is passed over.
void WindowTree::Unlink(Window* window) {
    if (window->parent == nullptr) return;
    auto& siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    WindowTable::Instance().Changed();
}

// The result compares only the order. Making a sole window topmost sets its style bit yet returns
// false.
bool WindowTree::Place(Window* window, HWND insertAfter) {
    auto& siblings = window->parent->children;
    const std::vector<Window*> before = siblings;
    const bool topLevel = window->IsTopLevel();
    Unlink(window);
    const std::intptr_t code = reinterpret_cast<std::intptr_t>(insertAfter);
    if (insertAfter == HWND_TOP) {
        InsertInBand(window, 0);
    } else if (insertAfter == HWND_TOPMOST) {
        if (topLevel) window->exStyle |= WS_EX_TOPMOST;
        InsertInBand(window, 0);
    } else if (insertAfter == HWND_NOTOPMOST) {
        // The bit is cleared before the insert so that the window goes to the front of the
        // ordinary band. From A, B (both topmost), C, demoting B finds a band of 1 and puts B back
        // at index 1: the order is unchanged and the result is false.
        if (topLevel && IsTopmost(window)) {
            window->exStyle &= ~WS_EX_TOPMOST;
            InsertInBand(window, 0);
        } else {
            siblings = before;  // no effect on a window that is not topmost
        }
    } else if (insertAfter == HWND_BOTTOM) {
        if (topLevel) window->exStyle &= ~WS_EX_TOPMOST;
        InsertInBand(window, siblings.size());
    } else {
        Window* after = WindowTable::Instance().Find(insertAfter);
        // The window is already unlinked, so naming itself as `insertAfter` finds nothing and the
        // old order is restored, as for a window with another parent.
        auto it = std::find(siblings.begin(), siblings.end(), after);
        if (after == nullptr || it == siblings.end() || code < 0) {
            siblings = before;
        } else {
            // The style bit stays as it is, so the band still wins: an ordinary window placed
            // after the first of three topmost ones goes to index 3, not 1.
            InsertInBand(window, static_cast<std::size_t>(it - siblings.begin()) + 1);
        }
    }
    return siblings != before;
}

std::vector<Window*> WindowTree::OwnedWindows(const Window* owner) {
    std::vector<Window*> owned;
    for (Window* w : DesktopWindow()->children) {
        if (w->owner == owner) owned.push_back(w);
    }
    return owned;
}

void WindowTree::RaiseOwned(Window* owner) {
    auto& siblings = owner->parent->children;
    // OwnedWindows returns a copy, so the list can change during the loop. Each window goes
    // directly before the owner and thus behind those moved earlier: O, A, B becomes A, O, B and
    // then A, B, O.
    for (Window* w : OwnedWindows(owner)) {
        Unlink(w);
        auto it = std::find(siblings.begin(), siblings.end(), owner);
        InsertInBand(w, static_cast<std::size_t>(it - siblings.begin()));
    }
}

void WindowTree::ForgetWindowsOf(ThreadQueue* queue) {
    // Handles are collected rather than pointers, because freeing one root also deletes its
    // descendants; each handle is looked up again before use.
    std::vector<HWND> mine;
    WindowTable::Instance().ForEach([&](Window* w) {
        if (w->queue == queue) mine.push_back(w->handle);
    });
    // Children go with their parents; free the roots of this thread's subtrees.
    for (HWND h : mine) {
        Window* w = WindowTable::Instance().Find(h);
        if (w != nullptr && (w->parent == nullptr || w->parent->queue != queue)) Free(w);
    }
}

// Each recursive call unlinks the child it frees, which is what brings this loop to its end.
void WindowTree::Free(Window* window) {
    while (!window->children.empty()) Free(window->children.front());
    Unlink(window);
    WindowTable::Instance().Remove(window);
    // Clears the owner of surviving windows, which would otherwise point to a deleted record.
    for (Window* w : DesktopWindow()->children) {
        if (w->owner == window) w->owner = nullptr;
    }
    if (window->queue != nullptr) {
        window->queue->timers.KillAllOf(window->handle);
        window->queue->RemovePaint(window->handle);
    }
    if (window->region != nullptr || window->surface != nullptr) {
        GdiLock gdi;
        GdiObjects::Instance().Delete(window->region);
        GdiObjects::Instance().Delete(window->surface);
    }
    // In Win32 a child window's menu argument carries its control id, so only other windows have a
    // menu to destroy.
    if (window->menu != nullptr && !window->IsChild()) MenuTable::Instance().Destroy(window->menu);
    WindowClassRegistry::Instance().Release(window->windowClass);
    Desktop::Instance().Forget(window);
    delete window;
}

}  // namespace lumeno::win32
