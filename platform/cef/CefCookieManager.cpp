/*
 * Hands out the running backend's cookie store, or null, leaving `callback` untold, without one.
 */
#include "cef/CefCookieManager.h"

#include "cef/Engine.h"

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(
    CefRefPtr<CefCompletionCallback> callback) {
    auto* backend = lumeno::cef::Engine::Backend();
    return backend ? backend->GlobalCookieManager(callback) : nullptr;
}
