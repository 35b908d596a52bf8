/*
 * Answers a flush with a posted task that tests attached_ again when it runs, so a Detach in
 * between silences the callback; the task's own reference keeps the manager alive until then.
 */
#include "cef/chromium/adapter/ChromiumCookieManager.h"

#include "win32/base/RunLoop.h"

namespace lumeno::cef::chromium {

void ChromiumCookieManager::Complete(CefRefPtr<CefCompletionCallback> callback) {
    if (!callback || !attached_) return;
    CefRefPtr<ChromiumCookieManager> self(this);
    win32::RunLoop::Current().PostTask([self, callback] {
        if (self->attached_) callback->OnComplete();
    });
}

bool ChromiumCookieManager::FlushStore(CefRefPtr<CefCompletionCallback> callback) {
    if (!attached_) return false;
    Complete(std::move(callback));
    return true;
}

}  // namespace lumeno::cef::chromium
