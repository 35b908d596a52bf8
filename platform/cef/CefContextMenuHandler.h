// A client's part in a page's context menu (the page's right click).
//
// Thread: UI thread, from the engine's work.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefContextMenuParams.h"
#include "cef/CefMenuModel.h"
#include "cef/CefRefPtr.h"

class CefBrowser;
class CefFrame;

class CefContextMenuHandler : public virtual CefBase {
public:
    // Keyboard modifiers held when the item was chosen.
    using EventFlags = int;

    // Before the menu shows: `model` holds the engine's items and may be changed; an
    // empty model shows no menu.
    virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> /*browser*/,
                                     CefRefPtr<CefFrame> /*frame*/,
                                     CefRefPtr<CefContextMenuParams> /*params*/,
                                     CefRefPtr<CefMenuModel> /*model*/) {}
    // An item was chosen. Return true when handled here; false lets the engine carry out
    // its own items.
    virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser> /*browser*/,
                                      CefRefPtr<CefFrame> /*frame*/,
                                      CefRefPtr<CefContextMenuParams> /*params*/,
                                      int /*command_id*/, EventFlags /*event_flags*/) {
        return false;
    }
};
