// One page shown by the engine: a child browser inside a program window, or an engine
// popup (a page's window.open) with a top-level window of its own.
//
// Thread: UI thread. The object stays valid while referenced; after the client's
// OnBeforeClose it is closed: every call does nothing and queries answer false or empty.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefProcessMessage.h"
#include "cef/CefRefPtr.h"
#include "cef/CefTypes.h"

class CefBrowserHost;
class CefFrame;

class CefBrowser : public virtual CefBase {
public:
    virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
    // Unique within the process for the engine's life; never 0.
    virtual int GetIdentifier() = 0;
    // True for a browser the engine made for window.open and for developer tools.
    virtual bool IsPopup() = 0;
    // From the start of a navigation until its page (with its frames) has loaded.
    virtual bool IsLoading() = 0;
    // Once the first document has arrived.
    virtual bool HasDocument() = 0;
    virtual void Reload() = 0;
    virtual void ReloadIgnoreCache() = 0;
    virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
    // Sends `message` to the other side of the page without waiting; the receiver gets a
    // copy. The script side sends to PID_BROWSER, where the client's
    // OnProcessMessageReceived receives it. False when the message cannot be sent.
    virtual bool SendProcessMessage(CefProcessId target_process,
                                    CefRefPtr<CefProcessMessage> message) = 0;
};
