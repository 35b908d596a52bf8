// The engine's cookie store.
//
// Thread: UI thread; callbacks come later from the engine's work.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefCompletionCallback.h"
#include "cef/CefRefPtr.h"

class CefCookieManager : public virtual CefBase {
public:
    // The store every browser shares; empty while the engine is not running. `callback`,
    // if any, is told once the store is ready.
    static CefRefPtr<CefCookieManager> GetGlobalManager(CefRefPtr<CefCompletionCallback> callback);

    // Writes the cookies to disk; `callback`, if any, is told when that is done.
    virtual bool FlushStore(CefRefPtr<CefCompletionCallback> callback) = 0;
};
