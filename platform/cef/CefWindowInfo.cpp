/*
 * Fills in style, parent and placement for a child or a top-level window; ex_style keeps whatever
 * it held.
 */
#include "cef/CefWindowInfo.h"

#include "win32/user32/WindowStyles.h"

void CefWindowInfo::SetAsChild(CefWindowHandle parent, RECT rect) {
    style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;
    parent_window = parent;
    x = rect.left;
    y = rect.top;
    // The window call takes a size, not a far corner: left 10 and right 110 give 100.
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CefWindowInfo::SetAsPopup(CefWindowHandle parent, const CefString& windowName) {
    style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    parent_window = parent;
    x = y = width = height = CW_USEDEFAULT;
    window_name = windowName;
}
