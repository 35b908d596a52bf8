// What a browser reports to: the handlers a client provides (none by default, leaving
// the engine's behaviour) and the messages from the page's script side.
//
// Thread: UI thread, from the engine's work.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefContextMenuHandler.h"
#include "cef/CefDisplayHandler.h"
#include "cef/CefLifeSpanHandler.h"
#include "cef/CefProcessMessage.h"
#include "cef/CefRefPtr.h"
#include "cef/CefTypes.h"

class CefBrowser;

class CefClient : public virtual CefBase {
public:
    virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
    virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
    virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
    // A message from `browser`'s `source_process` side; return true when handled.
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> /*browser*/,
                                          CefProcessId /*source_process*/,
                                          CefRefPtr<CefProcessMessage> /*message*/) {
        return false;
    }
};
