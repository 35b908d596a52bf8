/*
 * Forwards a request for a new browser to the running backend, ignoring the request context; with
 * no backend the answer is false.
 */
#include "cef/CefBrowserHost.h"

#include "cef/Engine.h"

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefRequestContext>) {
    auto* backend = lumeno::cef::Engine::Backend();
    return backend && backend->CreateBrowser(windowInfo, client, url, settings);
}
