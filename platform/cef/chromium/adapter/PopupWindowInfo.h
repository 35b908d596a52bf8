// The window the engine proposes for a page's window.open: a top-level window as
// CefWindowInfo::SetAsPopup makes it (overlapped, with caption and sizing frame), placed
// and sized by the features the page asked for. "left" and "top" place the window;
// "width" and "height" are the page's size, so the window is that much larger by its
// frame and caption. A feature left out, or one that is not a whole number in range,
// keeps the desktop's default.
//
// Thread: UI thread (reads the desktop's frame metrics).
#pragma once

#include "cef/CefWindowInfo.h"
#include "cef/chromium/ChromiumBrowserClient.h"

namespace lumeno::cef::chromium {

class PopupWindowInfo {
public:
    static CefWindowInfo For(const PopupFeatures& features);
};

}  // namespace lumeno::cef::chromium
