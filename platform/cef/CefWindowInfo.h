// Where and how the engine makes a browser's window: the fields are those of the
// CreateWindowExW call the engine makes for it.
#pragma once

#include "cef/CefString.h"
#include "cef/CefTypes.h"
#include "win32/WinTypes.h"

class CefWindowInfo {
public:
    // A child window of `parent` covering `rect` (in the parent's client coordinates):
    // WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE.
    void SetAsChild(CefWindowHandle parent, RECT rect);
    // A top-level window owned by `parent` (may be null) titled `windowName`, at the
    // desktop's default place and size: WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN |
    // WS_CLIPSIBLINGS | WS_VISIBLE.
    void SetAsPopup(CefWindowHandle parent, const CefString& windowName);

    DWORD ex_style = 0;
    CefString window_name;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    CefWindowHandle parent_window = nullptr;
};
