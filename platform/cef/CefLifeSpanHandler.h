// A client's part in a browser's life: popups, creation, closing.
//
// Thread: UI thread, from the engine's work (never from inside a call the system makes
// into the engine); OnBeforeClose also from inside the window messages that destroy the
// browser's window (DestroyWindow of it or of its parent). For one browser
// OnAfterCreated comes first and OnBeforeClose last.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefBrowserSettings.h"
#include "cef/CefRefPtr.h"
#include "cef/CefString.h"
#include "cef/CefWindowInfo.h"

class CefBrowser;
class CefClient;
class CefFrame;

class CefLifeSpanHandler : public virtual CefBase {
public:
    // A page's `frame` asks for a new window (window.open) showing `target_url`.
    // `windowInfo`, `client` and `settings` hold the engine's proposal for the popup (a
    // top-level window, the opener's client and settings) and may be changed. Return true
    // to refuse the popup.
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                               const CefString& /*target_url*/,
                               const CefString& /*target_frame_name*/,
                               CefWindowInfo& /*windowInfo*/, CefRefPtr<CefClient>& /*client*/,
                               CefBrowserSettings& /*settings*/) {
        return false;
    }
    // The browser and its window exist.
    virtual void OnAfterCreated(CefRefPtr<CefBrowser> /*browser*/) {}
    // The browser was asked to close. False lets the engine close the browser's
    // top-level window (WM_CLOSE), which ends the browser; true: the program closes it.
    virtual bool DoClose(CefRefPtr<CefBrowser> /*browser*/) { return false; }
    // Last call for the browser; release every reference to it here.
    virtual void OnBeforeClose(CefRefPtr<CefBrowser> /*browser*/) {}
};
