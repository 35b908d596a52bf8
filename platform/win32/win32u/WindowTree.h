// The window tree: the desktop window at the root, top-level windows as its children,
// each list in z-order (front first). Top-level windows form two bands: windows with
// WS_EX_TOPMOST always lie in front of the others.
//
// Thread: guarded by the UserLock. None of these functions sends a message.
#pragma once

#include <vector>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct Window;
class ThreadQueue;

class WindowTree {
public:
    static Window* DesktopWindow();
    // Links the window as its parent's front child (front of its band for top-level ones).
    static void LinkAtTop(Window* window);
    static void Unlink(Window* window);
    // Moves the window in its sibling list as SetWindowPos's insert-after value asks:
    // HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or a sibling. Changes
    // WS_EX_TOPMOST as the value implies. Returns whether the order changed.
    static bool Place(Window* window, HWND insertAfter);
    // Top-level windows owned by `owner`, in z-order.
    static std::vector<Window*> OwnedWindows(const Window* owner);
    // Moves the windows `owner` owns just in front of it, keeping their order.
    static void RaiseOwned(Window* owner);
    // Drops, without messages, every window of a thread that ends.
    static void ForgetWindowsOf(ThreadQueue* queue);
    // Frees a window record after its WM_NCDESTROY: table entry, tree links, timers,
    // paint entry, region and menu.
    static void Free(Window* window);
};

}  // namespace lumeno::win32
