/*
 * Counts cookie flushes and answers completion callbacks through the engine's work queue, so that
 * a callback does not run inside the call requesting it.
 */
#include "cef/scripted/ScriptedCookieManager.h"

namespace lumeno::cef::scripted {

void ScriptedCookieManager::Complete(CefRefPtr<CefCompletionCallback> callback) {
    if (callback && work_) work_->Post(0, [callback] { callback->OnComplete(); });
}

bool ScriptedCookieManager::FlushStore(CefRefPtr<CefCompletionCallback> callback) {
    if (!work_) return false;
    ++flushes_;
    Complete(std::move(callback));
    return true;
}

}  // namespace lumeno::cef::scripted
