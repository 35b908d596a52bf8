// The cookie store of the Chromium backend. Chromium keeps the store itself: it writes
// changed cookies to the profile folder on its own (in batches, within about half a
// minute) and all of them when it closes, which cef_shutdown makes it do gracefully. The
// debugging protocol offers no command to write them sooner, so FlushStore only reports,
// later, that the store is as written as chromium keeps it.
//
// Thread: UI thread. Callbacks come from run-loop tasks.
#pragma once

#include "cef/CefCookieManager.h"
#include "cef/CefRefCounted.h"

namespace lumeno::cef::chromium {

class ChromiumCookieManager final : public CefCookieManager, public CefRefCounted {
public:
    // Tells `callback`, if any, later, while the manager is attached.
    void Complete(CefRefPtr<CefCompletionCallback> callback);
    // The engine stopped: calls fail from now on and nothing more is reported.
    void Detach() { attached_ = false; }

    // CefCookieManager methods:
    bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override;

private:
    bool attached_ = true;
};

}  // namespace lumeno::cef::chromium
