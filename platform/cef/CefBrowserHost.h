// The window side of a browser: its window, its client, closing, developer tools.
//
// Thread: UI thread. Calls on a closed browser do nothing.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefBrowserSettings.h"
#include "cef/CefRefPtr.h"
#include "cef/CefRequestContext.h"
#include "cef/CefString.h"
#include "cef/CefTypes.h"
#include "cef/CefWindowInfo.h"

class CefBrowser;
class CefClient;

class CefBrowserHost : public virtual CefBase {
public:
    // Asks for a new browser showing `url` in a window made from `windowInfo`. Returns at
    // once: true when the request is accepted. The browser comes later, reported to
    // `client`'s OnAfterCreated. False when the engine is not running.
    static bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                              const CefString& url, const CefBrowserSettings& settings,
                              CefRefPtr<CefRequestContext> request_context);

    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    // Asks the browser to close, later: the client's DoClose decides; by default the
    // browser's window is closed, and OnBeforeClose reports the end. `force_close` skips
    // the page's own unload handlers.
    virtual void CloseBrowser(bool force_close) = 0;
    // The browser's own window (child or top-level); null before OnAfterCreated and after
    // the browser closed.
    virtual CefWindowHandle GetWindowHandle() = 0;
    virtual CefRefPtr<CefClient> GetClient() = 0;
    // Opens developer tools for this page as a new browser (a popup) in a window made
    // from `windowInfo`, reported to `client`. While they are open a second call does
    // nothing. `inspect_element_at` (0, 0) inspects nothing in particular.
    virtual void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                              const CefBrowserSettings& settings,
                              const CefPoint& inspect_element_at) = 0;
    virtual void CloseDevTools() = 0;
    // The window hosting the browser is about to move or change size, so the engine
    // closes what the page has open over it (a drop-down list, for instance).
    virtual void NotifyMoveOrResizeStarted() = 0;
    // `focus` true: the browser's page view takes the desktop's keyboard focus and the page
    // is told it has the focus, so the page's focused element receives the keys typed from
    // then on. False: the page is told it lost the focus; the desktop's focus stays where it
    // is. Nothing happens on a browser that is not open.
    virtual void SetFocus(bool focus) = 0;

    // The user's input for the page, as its view receives it from the desktop: a button
    // pressed or released (`clickCount` presses in a row), the mouse moved (`mouseLeave`:
    // it left the view), the wheel turned (deltas in WHEEL_DELTA units, positive up and
    // left), a key or a typed character. Handed to the page in the order given; nothing
    // happens on a browser that is not open.
    virtual void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type,
                                     bool mouseUp, int clickCount) = 0;
    virtual void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) = 0;
    virtual void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) = 0;
    virtual void SendKeyEvent(const CefKeyEvent& event) = 0;
};
