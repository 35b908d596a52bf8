/*
 * Puts the close request to the client and, unless the client takes it over, carries it on to the
 * root window.
 */
#include "cef/BrowserCloseSequence.h"

#include "cef/BrowserWindow.h"
#include "win32/Windows.h"

namespace lumeno::cef {

void BrowserCloseSequence::Run(CefRefPtr<CefBrowser> browser,
                               const CefRefPtr<CefLifeSpanHandler>& handler, HWND window) {
    if (handler && handler->DoClose(browser)) return;
    // Set before posting, so that WindowMayClose lets the resulting WM_CLOSE through instead of
    // starting the sequence again.
    accepted_ = true;
    PostMessageW(BrowserWindow::RootOf(window), WM_CLOSE, 0, 0);
}

}  // namespace lumeno::cef
