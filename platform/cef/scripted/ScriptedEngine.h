// The scripted engine: an in-process backend for deterministic tests. Pages are test
// objects (ScriptedPage) registered by address; browsers load them on the layer clock
// (the virtual clock in tests), record the scripts run in them, call registered
// extensions' native functions as the pages' scripts would, open popups and offer context
// menus, and report all of it to their clients as the engine does.
//
// A test gives an engine to the entry points with lumeno::cef::Engine::UseBackend before
// cef_initialize, keeps its shared_ptr to script pages and look at browsers, and drives
// the clock with the run loop (RunLoop::AdvanceBy / RunUntilIdle): the engine's work runs
// in run-loop tasks and in cef_do_message_loop_work.
//
// Thread: the UI thread that made it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cef/EngineBackend.h"
#include "cef/scripted/ScriptedBrowser.h"
#include "cef/scripted/ScriptedCookieManager.h"
#include "cef/scripted/ScriptedPage.h"
#include "cef/scripted/ScriptedWorkQueue.h"

namespace lumeno::cef::scripted {

class ScriptedEngine final : public EngineBackend {
public:
    // The page developer tools show.
    static constexpr const char16_t* kDevToolsUrl = u"devtools://devtools/inspector.html";

    ScriptedEngine();
    ~ScriptedEngine() override;

    // Test side. A page registered for an address replaces an earlier one; navigations
    // that start later show it. An address without a page shows an empty page.
    void AddPage(const std::u16string& url, ScriptedPage page);
    // Browsers being created or open, in creation order.
    std::vector<CefRefPtr<ScriptedBrowser>> Browsers() const { return browsers_; }
    CefRefPtr<ScriptedBrowser> FindBrowser(int identifier) const;
    bool IsRunning() const { return running_; }
    // What the engine was last started with.
    const CefSettings& Settings() const { return settings_; }
    CefRefPtr<CefCommandLine> CommandLine() const { return commandLine_; }
    int QuitRequests() const { return quitRequests_; }
    int CookieFlushes() const { return cookies_->Flushes(); }
    // How often the program asked for a unit of work (cef_do_message_loop_work).
    int MessageLoopWorkCalls() const { return workCalls_; }

    // EngineBackend methods:
    bool Initialize(const EngineStart& start) override;
    void DoMessageLoopWork() override {
        ++workCalls_;
        work_.RunDue();
    }
    void QuitMessageLoop() override { ++quitRequests_; }
    void Shutdown() override;
    bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                       const CefString& url, const CefBrowserSettings& settings) override;
    CefRefPtr<CefV8Context> CurrentV8Context() override;
    CefRefPtr<CefCookieManager> GlobalCookieManager(
        CefRefPtr<CefCompletionCallback> callback) override;
    // Scripted pages have no pixels.
    void CapturePage(HWND window, PagePicture onPicture) override;

    // For its browsers.
    ScriptedWorkQueue& Work() { return work_; }
    ScriptedPage PageFor(const std::u16string& url) const;
    // The extension declaring native function `function`; null when none does.
    const V8Extension* FindNative(const std::u16string& function) const;
    // A new browser, whose creation completes in the engine's next work.
    CefRefPtr<ScriptedBrowser> OpenBrowser(ScriptedBrowser::Options options,
                                           const std::u16string& url);
    // The context current while a page's script calls into native code.
    void EnterContext(CefRefPtr<CefV8Context> context);
    void LeaveContext();
    // The browser closed.
    void Forget(const ScriptedBrowser& browser);

private:
    ScriptedWorkQueue work_;
    std::map<std::u16string, ScriptedPage> pages_;
    std::vector<CefRefPtr<ScriptedBrowser>> browsers_;
    std::vector<CefRefPtr<CefV8Context>> contexts_;
    CefRefPtr<ScriptedCookieManager> cookies_;
    CefSettings settings_;
    CefRefPtr<CefCommandLine> commandLine_;
    const std::vector<V8Extension>* extensions_ = nullptr;
    bool running_ = false;
    int nextIdentifier_ = 1;
    int quitRequests_ = 0;
    int workCalls_ = 0;
};

}  // namespace lumeno::cef::scripted
