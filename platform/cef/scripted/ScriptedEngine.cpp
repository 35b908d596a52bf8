/*
 * Holds the pages, the live browsers and the stack of script contexts that the browsers work with.
 * OpenBrowser lists a browser at once, but its Create runs later from the work queue. Shutdown
 * keeps the pages, counters and next identifier, so the engine can be initialized again.
 */
#include "cef/scripted/ScriptedEngine.h"

#include <algorithm>

namespace lumeno::cef::scripted {

ScriptedEngine::ScriptedEngine() : cookies_(new ScriptedCookieManager(work_)) {}

ScriptedEngine::~ScriptedEngine() {
    Shutdown();
    // The cookie manager is reference-counted and may outlive the engine, so it must let go of the
    // queue destroyed here.
    cookies_->Detach();
}

void ScriptedEngine::AddPage(const std::u16string& url, ScriptedPage page) {
    pages_[url] = std::move(page);
}

CefRefPtr<ScriptedBrowser> ScriptedEngine::FindBrowser(int identifier) const {
    for (const auto& browser : browsers_) {
        if (browser->GetIdentifier() == identifier) return browser;
    }
    return nullptr;
}

bool ScriptedEngine::Initialize(const EngineStart& start) {
    if (running_) return false;
    settings_ = start.settings;
    commandLine_ = start.commandLine;
    // Only the address is kept: the list must stay alive until Shutdown clears the pointer.
    extensions_ = &start.extensions;
    running_ = true;
    return true;
}

void ScriptedEngine::Shutdown() {
    if (!running_) return;
    running_ = false;
    work_.Clear();
    // Emptying the member first means that a Forget call during Abandon cannot erase from the list
    // being walked.
    auto browsers = std::move(browsers_);
    browsers_.clear();
    for (const auto& browser : browsers) browser->Abandon();
    contexts_.clear();
    extensions_ = nullptr;
}

bool ScriptedEngine::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings) {
    if (!running_) return false;
    OpenBrowser({windowInfo, std::move(client), settings, false, 0}, url.ToString16());
    return true;
}

CefRefPtr<CefV8Context> ScriptedEngine::CurrentV8Context() {
    return contexts_.empty() ? nullptr : contexts_.back();
}

CefRefPtr<CefCookieManager> ScriptedEngine::GlobalCookieManager(
    CefRefPtr<CefCompletionCallback> callback) {
    if (!running_) return nullptr;
    cookies_->Complete(std::move(callback));
    return cookies_;
}

void ScriptedEngine::CapturePage(HWND, PagePicture onPicture) {
    work_.Post(0, [onPicture = std::move(onPicture)] { onPicture(false, {}); });
}

ScriptedPage ScriptedEngine::PageFor(const std::u16string& url) const {
    const auto it = pages_.find(url);
    return it == pages_.end() ? ScriptedPage{} : it->second;
}

const V8Extension* ScriptedEngine::FindNative(const std::u16string& function) const {
    if (!extensions_) return nullptr;
    for (const V8Extension& extension : *extensions_) {
        const auto natives = extension.NativeFunctions();
        if (std::find(natives.begin(), natives.end(), function) != natives.end()) {
            return &extension;
        }
    }
    return nullptr;
}

CefRefPtr<ScriptedBrowser> ScriptedEngine::OpenBrowser(ScriptedBrowser::Options options,
                                                       const std::u16string& url) {
    // Identifiers start at 1, which leaves 0 to mean no browser, as in OpenerIdentifier.
    CefRefPtr<ScriptedBrowser> browser =
        new ScriptedBrowser(*this, nextIdentifier_++, std::move(options));
    browsers_.push_back(browser);
    work_.Post(0, [browser, url] { browser->Create(url); });
    return browser;
}

// Calls nest: after entering A and then B, B is current, and one LeaveContext makes A current
// again.
void ScriptedEngine::EnterContext(CefRefPtr<CefV8Context> context) {
    contexts_.push_back(std::move(context));
}

void ScriptedEngine::LeaveContext() {
    if (!contexts_.empty()) contexts_.pop_back();
}

// Drops the engine's reference, possibly the last one, so a caller still using the browser needs
// its own.
void ScriptedEngine::Forget(const ScriptedBrowser& browser) {
    std::erase_if(browsers_, [&](const auto& known) { return known.get() == &browser; });
}

}  // namespace lumeno::cef::scripted
