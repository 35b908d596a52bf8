/*
 * Owns the engine and the list of browsers on it, and carries calls between the program, the
 * engine and the pages. Initialize has to succeed before a browser can open. OpenBrowser and
 * OfferPopup add to browsers_, the list searched by identifier, window or page, and a browser that
 * lets go takes itself out through Forget. A page's native call goes through OnNativeCall, which
 * keeps a context on contexts_ while the extension's handler runs. Shutdown ends the browsers
 * first, while their engine still exists.
 */
#include "cef/chromium/adapter/ChromiumBackend.h"

#include <algorithm>

#include "cef/FrameV8Context.h"
#include "cef/chromium/adapter/ChromiumStartSettings.h"
#include "cef/chromium/adapter/ChromiumV8Value.h"
#include "cef/chromium/adapter/PopupWindowInfo.h"
#include "win32/Windows.h"
#include "win32/base/RunLoop.h"

namespace lumeno::cef::chromium {
namespace {

// A page size for a window that does not exist yet: its client area, when the window
// info gives one.
int KnownSize(int size) { return size > 0 && size != CW_USEDEFAULT ? size : 0; }

}  // namespace

ChromiumBackend::ChromiumBackend() = default;

ChromiumBackend::~ChromiumBackend() { Shutdown(); }

CefRefPtr<ChromiumCefBrowser> ChromiumBackend::FindBrowser(int identifier) const {
    for (const auto& browser : browsers_) {
        // Identifier 0 stands for no browser, as in a browser without developer tools, so it
        // matches nothing.
        if (identifier != 0 && browser->GetIdentifier() == identifier) return browser;
    }
    return nullptr;
}

bool ChromiumBackend::Initialize(const EngineStart& start) {
    if (engine_) return false;
    startError_.clear();
    const std::string profile = ChromiumStartSettings::ProfileFolder(start.settings);
    engine_ = std::make_unique<ChromiumEngine>();
    // Only the address is kept: the list has to stay in place until Shutdown, and extensions added
    // to it later are found through this pointer.
    extensions_ = &start.extensions;
    extensionsAdded_ = 0;
    AddNewExtensions();
    engine_->SetNativeCallHandler(
        [this](ChromiumBrowser& page, const NativeCall& call) { OnNativeCall(page, call); });
    // A failed start drops the engine again, since a leftover engine_ would make the next
    // Initialize return at its first check.
    if (!engine_->Start(ChromiumStartSettings::Make(start.settings, *start.commandLine, profile),
                        &startError_)) {
        engine_.reset();
        extensions_ = nullptr;
        return false;
    }
    // Made only after a successful start, so Shutdown can use cookies_ without a check once it has
    // seen engine_.
    cookies_ = new ChromiumCookieManager;
    return true;
}

void ChromiumBackend::DoMessageLoopWork() {
    if (engine_) engine_->RunReadyWork();
}

void ChromiumBackend::Shutdown() {
    if (!engine_) return;
    // Walks a copy, because Abandon calls Forget, which erases from browsers_ during the loop.
    for (const auto& browser : std::vector(browsers_)) browser->Abandon();
    browsers_.clear();
    contexts_.clear();
    cookies_->Detach();
    cookies_ = nullptr;
    engine_->Shutdown();
    engine_.reset();
    extensions_ = nullptr;
}

bool ChromiumBackend::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                    const CefString& url, const CefBrowserSettings& settings) {
    // True means only that the engine has taken the request; the window and OnAfterCreated follow
    // in the browser's OnCreated.
    return OpenBrowser({windowInfo, std::move(client), settings, false, 0}, url.ToString()) !=
           nullptr;
}

CefRefPtr<CefV8Context> ChromiumBackend::CurrentV8Context() {
    // Native calls can nest, so the last entry belongs to the innermost handler; outside a handler
    // there is none.
    return contexts_.empty() ? nullptr : contexts_.back();
}

CefRefPtr<CefCookieManager> ChromiumBackend::GlobalCookieManager(
    CefRefPtr<CefCompletionCallback> callback) {
    if (!cookies_) return nullptr;
    cookies_->Complete(std::move(callback));
    return cookies_;
}

void ChromiumBackend::CapturePage(HWND window, PagePicture onPicture) {
    for (const auto& browser : browsers_) {
        if (browser->IsOpen() && browser->Shows(window)) {
            browser->Page()->CaptureScreenshot(std::move(onPicture));
            return;
        }
    }
    // With no open browser for the window the failure is posted, so the caller is not called back
    // before CapturePage returns.
    win32::RunLoop::Current().PostTask(
        [onPicture = std::move(onPicture)] { onPicture(false, {}); });
}

CefRefPtr<ChromiumCefBrowser> ChromiumBackend::OpenBrowser(ChromiumCefBrowser::Options options,
                                                           const std::string& url) {
    if (!engine_ || !engine_->IsRunning()) return nullptr;
    AddNewExtensions();
    // Read before options is moved below. An unknown size goes to the engine as 0, and
    // FitPageToWindow corrects it once there is a window.
    const int width = KnownSize(options.windowInfo.width);
    const int height = KnownSize(options.windowInfo.height);
    CefRefPtr<ChromiumCefBrowser> browser = new ChromiumCefBrowser(*this, std::move(options));
    // The browser asks for its first page itself, so that it counts as loading from the
    // start until the engine has answered.
    auto page = engine_->CreateBrowser(std::string(), width, height, browser.get());
    if (!page) return nullptr;
    // Bind has to come first: LoadFirstPage navigates the page it sets, and FindBrowser goes by
    // the identifier it copies.
    browser->Bind(std::move(page));
    if (!url.empty()) browser->LoadFirstPage(url);
    browsers_.push_back(browser);
    return browser;
}

void ChromiumBackend::OfferPopup(ChromiumCefBrowser& opener, ChromiumBrowser& popup,
                                 const PopupFeatures& features) {
    // Until accepted the popup reports to no one.
    popup.SetClient(nullptr);
    ChromiumCefBrowser::Options options{PopupWindowInfo::For(features), opener.GetClient(),
                                        opener.Settings(), true, 0};
    if (CefRefPtr<CefClient> client = opener.GetClient()) {
        if (auto handler = client->GetLifeSpanHandler()) {
            CefRefPtr<ChromiumCefBrowser> keep(&opener);
            // The client may change the window info, client and settings in place; what it leaves
            // there is what the new browser gets. A true result refuses the popup.
            if (handler->OnBeforePopup(&opener, opener.GetMainFrame(), features.url,
                                       features.windowName, options.windowInfo, options.client,
                                       options.settings)) {
                popup.Close();
                return;
            }
        }
    }
    // The handler may have shut the engine down or closed the opener, so both are looked at again.
    if (!engine_ || !opener.IsOpen()) {
        popup.Close();
        return;
    }
    CefRefPtr<ChromiumCefBrowser> browser = new ChromiumCefBrowser(*this, std::move(options));
    browser->Bind(popup.shared_from_this());
    // Listed before its window is made, so that Abandon can take it out again if the window is
    // refused.
    browsers_.push_back(browser);
    // The window exists before the page runs, so its first scripts see the page's size.
    if (!browser->MakeWindow()) browser->Abandon();
}

// The list may hold the browser's last counted reference, which is why Abandon and Destroy hold
// one of their own.
void ChromiumBackend::Forget(const ChromiumCefBrowser& browser) {
    std::erase_if(browsers_, [&](const auto& known) { return known.get() == &browser; });
}

void ChromiumBackend::AddNewExtensions() {
    if (!extensions_) return;
    // Carries on where the last call stopped: with 3 extensions listed and 2 added, only index 2
    // is registered. This relies on the list growing at its end alone.
    for (; extensionsAdded_ < extensions_->size(); ++extensionsAdded_) {
        engine_->RegisterExtension((*extensions_)[extensionsAdded_].code.ToString());
    }
}

void ChromiumBackend::OnNativeCall(ChromiumBrowser& page, const NativeCall& call) {
    CefRefPtr<ChromiumCefBrowser> browser = BrowserOf(page);
    if (!browser || browser->IsClosed() || !extensions_) return;
    const std::u16string function = CefString(call.function).ToString16();
    for (const V8Extension& extension : *extensions_) {
        const auto natives = extension.NativeFunctions();
        if (std::find(natives.begin(), natives.end(), function) == natives.end()) continue;
        // The first extension that declares the function owns the call; without a handler the call
        // ends here and later extensions are not tried.
        if (!extension.handler) return;
        CefV8ValueList arguments;
        for (const std::string& argument : call.arguments) {
            arguments.push_back(new ChromiumV8Value(argument));
        }
        // The page's call has already returned (undefined); a value or an exception the
        // handler sets has nowhere to go.
        CefRefPtr<CefV8Value> receiver = new ChromiumV8Value(std::string());
        CefRefPtr<CefV8Value> retval;
        CefString exception;
        contexts_.push_back(new FrameV8Context(browser, browser->FrameShowing(call.frameUrl)));
        // A reference of its own keeps the handler alive through Execute, even if the list changes
        // meanwhile.
        CefRefPtr<CefV8Handler> handler = extension.handler;
        handler->Execute(function, receiver, arguments, retval, exception);
        // A handler that calls Shutdown has emptied contexts_ already, and popping an empty vector
        // is undefined.
        if (!contexts_.empty()) contexts_.pop_back();
        return;
    }
}

CefRefPtr<ChromiumCefBrowser> ChromiumBackend::BrowserOf(const ChromiumBrowser& page) const {
    for (const auto& browser : browsers_) {
        if (browser->Page().get() == &page) return browser;
    }
    return nullptr;
}

}  // namespace lumeno::cef::chromium
