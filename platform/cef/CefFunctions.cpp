/*
 * Entry points that hold no state of their own. Starting, stopping, sub-processes and extensions
 * go to Engine; the rest ask Engine for its backend on each call and do nothing, or answer false
 * or null, when there is none.
 */
#include "cef/CefFunctions.h"

#include "cef/CefBrowserHost.h"
#include "cef/CefCookieManager.h"
#include "cef/CefV8Context.h"
#include "cef/Engine.h"

using lumeno::cef::Engine;

void cef_enable_highdpi_support() {}

int cef_execute_process(const CefMainArgs&, CefRefPtr<CefApp> application, void*) {
    // The switches come from Engine's process command line; the CefMainArgs and sandbox arguments
    // are ignored.
    return Engine::ExecuteProcess(*Engine::ProcessCommandLine(), application);
}

bool cef_initialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> application,
                    void*) {
    return Engine::Initialize(*Engine::ProcessCommandLine(), settings, application);
}

void cef_do_message_loop_work() {
    if (auto* backend = Engine::Backend()) backend->DoMessageLoopWork();
}

void cef_quit_message_loop() {
    if (auto* backend = Engine::Backend()) backend->QuitMessageLoop();
}

void cef_shutdown() { Engine::Shutdown(); }

bool cef_register_extension(const CefString& extension_name, const CefString& javascript_code,
                            CefRefPtr<CefV8Handler> handler) {
    // Goes to Engine, not the backend, since extensions may be registered during
    // OnWebKitInitialized, which runs before the backend starts.
    return Engine::RegisterExtension(extension_name, javascript_code, handler);
}

// The interface's static calls are entry points too: they reach the running backend.

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefRequestContext>) {
    auto* backend = Engine::Backend();
    // True only means that the backend accepted the request; the request context is not passed on.
    return backend && backend->CreateBrowser(windowInfo, client, url, settings);
}

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(
    CefRefPtr<CefCompletionCallback> callback) {
    auto* backend = Engine::Backend();
    return backend ? backend->GlobalCookieManager(callback) : nullptr;
}

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
    auto* backend = Engine::Backend();
    return backend ? backend->CurrentV8Context() : nullptr;
}
