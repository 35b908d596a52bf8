// How a browser closes, the same for every backend: CloseBrowser asks for the close
// request in the backend's work; the request asks the client (DoClose) and, unless the
// client takes over, posts WM_CLOSE to the browser window's root window; that WM_CLOSE is
// let through, and the window's destruction ends the browser (OnBeforeClose, by the
// backend). A WM_CLOSE that reaches the browser's window before starts the sequence.
//
// Thread: UI thread.
#pragma once

#include "cef/CefBrowser.h"
#include "cef/CefLifeSpanHandler.h"
#include "cef/CefRefPtr.h"
#include "win32/WinTypes.h"

namespace lumeno::cef {

class BrowserCloseSequence {
public:
    // WM_CLOSE reached the browser's window: true when the window may go (the browser is
    // not open, or the sequence let it); false when the caller is to start the sequence.
    bool WindowMayClose(bool open) const { return !open || accepted_; }
    // The close request, run from the backend's work while the browser is open.
    void Run(CefRefPtr<CefBrowser> browser, const CefRefPtr<CefLifeSpanHandler>& handler,
             HWND window);

private:
    bool accepted_ = false;  // DoClose let the close go on
};

}  // namespace lumeno::cef
