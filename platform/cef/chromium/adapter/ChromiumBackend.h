// The Chromium backend of the engine interface: one headless chromium (ChromiumEngine)
// per initialisation, its page targets shown as CefBrowsers (ChromiumCefBrowser).
//
// Start: the settings and the engine's command line become chromium's switches
// (ChromiumStartSettings); the profile is the cache folder, or a temporary one removed at
// shutdown when the settings name none or another running engine holds it (a second
// instance of the program reaches its single-instance test that way). Chromium's own
// files stay in the profile and the run's folder (see ChromiumProcess). Every registered extension
// is added to every document of every frame before the page's scripts, its native functions bound
// through the page's runtime binding; a page's call reaches the extension's handler with the
// calling page's browser and frame as the current context. Extensions registered while
// the engine runs apply to the browsers created afterwards.
//
// A page's window.open is offered to the opener's client (OnBeforePopup, with a proposed
// top-level window sized from the features the page asked for and the opener's client
// and settings) while the popup's target waits; refused, the target is closed; accepted,
// the popup gets its window and is created. Developer tools have no frontend connection
// here: they open as a popup browser showing the engine's inspector page, and are closed
// with the browser they inspect.
//
// When chromium dies every browser ends (OnBeforeClose) and creating browsers fails;
// cef_shutdown then cef_initialize starts a new chromium. Shutdown closes chromium
// gracefully (bounded), then ends its whole process group and reaps it.
//
// Thread: UI thread only (the thread that initialised it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cef/EngineBackend.h"
#include "cef/chromium/ChromiumEngine.h"
#include "cef/chromium/adapter/ChromiumCefBrowser.h"
#include "cef/chromium/adapter/ChromiumCookieManager.h"

namespace lumeno::cef::chromium {

class ChromiumBackend final : public EngineBackend {
public:
    // The page developer tools show.
    static constexpr const char* kDevToolsUrl = "devtools://devtools/bundled/inspector.html";

    ChromiumBackend();
    ~ChromiumBackend() override;

    // Why the last Initialize failed; empty after a successful one.
    const std::string& StartError() const { return startError_; }
    // The running chromium; null while the backend is not running.
    ChromiumEngine* Engine() { return engine_.get(); }
    // Browsers being created or open, in creation order.
    std::vector<CefRefPtr<ChromiumCefBrowser>> Browsers() const { return browsers_; }
    CefRefPtr<ChromiumCefBrowser> FindBrowser(int identifier) const;

    // EngineBackend methods:
    bool Initialize(const EngineStart& start) override;
    void DoMessageLoopWork() override;
    // The program runs its own message loop; the engine has none to end.
    void QuitMessageLoop() override {}
    void Shutdown() override;
    bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                       const CefString& url, const CefBrowserSettings& settings) override;
    CefRefPtr<CefV8Context> CurrentV8Context() override;
    CefRefPtr<CefCookieManager> GlobalCookieManager(
        CefRefPtr<CefCompletionCallback> callback) override;
    void CapturePage(HWND window, PagePicture onPicture) override;

    // For its browsers.
    // A new browser showing `url`; null when the engine cannot make one.
    CefRefPtr<ChromiumCefBrowser> OpenBrowser(ChromiumCefBrowser::Options options,
                                              const std::string& url);
    // `opener`'s page opened `popup`, which waits until this returns.
    void OfferPopup(ChromiumCefBrowser& opener, ChromiumBrowser& popup,
                    const PopupFeatures& features);
    // The browser closed.
    void Forget(const ChromiumCefBrowser& browser);

private:
    void AddNewExtensions();
    void OnNativeCall(ChromiumBrowser& page, const NativeCall& call);
    CefRefPtr<ChromiumCefBrowser> BrowserOf(const ChromiumBrowser& page) const;

    std::unique_ptr<ChromiumEngine> engine_;
    const std::vector<V8Extension>* extensions_ = nullptr;
    std::size_t extensionsAdded_ = 0;
    std::vector<CefRefPtr<ChromiumCefBrowser>> browsers_;
    std::vector<CefRefPtr<CefV8Context>> contexts_;
    CefRefPtr<ChromiumCookieManager> cookies_;
    std::string startError_;
};

}  // namespace lumeno::cef::chromium
