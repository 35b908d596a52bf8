// The engine: one headless chromium, its debugging pipe, and the page targets on it.
//
// Start launches the browser process and waits (bounded) until it answers; from then on
// the pipe is watched by the UI thread's run loop and every protocol event is handled
// there. Every page target is auto-attached paused, so the script object (the registered
// extensions, their native functions bound to the native-call handler) is in place before
// any of its documents' own scripts run; window.open popups arrive the same way and are
// reported to the opener's client. When the browser process dies, every browser reports
// its close, every pending call fails, the process group is killed and reaped, and the
// engine can be started again.
//
// Thread: UI thread only (the run loop of the thread that calls Start). Handlers and
// clients run from the run loop and must not destroy the engine.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cef/chromium/ChromiumBrowser.h"
#include "cef/chromium/ChromiumProcess.h"
#include "cef/chromium/DevToolsConnection.h"
#include "win32/base/RunLoop.h"

namespace lumeno::cef::chromium {

struct ChromiumEngineSettings {
    ChromiumLaunch launch;
    win32::TimeMs startTimeoutMs = 20000;
    win32::TimeMs callTimeoutMs = DevToolsConnection::kDefaultTimeoutMs;
    win32::TimeMs shutdownGraceMs = 3000;
};

// A page's call of a native function declared by a registered extension.
struct NativeCall {
    std::string function;
    std::vector<std::string> arguments;  // string values, see PageScript
    std::string frameUrl;                // the URL of the frame that called
};

class ChromiumEngine {
public:
    using NativeCallHandler = std::function<void(ChromiumBrowser&, const NativeCall&)>;

    ChromiumEngine() = default;
    ~ChromiumEngine();
    ChromiumEngine(const ChromiumEngine&) = delete;
    ChromiumEngine& operator=(const ChromiumEngine&) = delete;

    // Adds a script every document of every frame gets before its own scripts. Applies to
    // targets attached afterwards: register before creating browsers.
    void RegisterExtension(const std::string& source);
    void SetNativeCallHandler(NativeCallHandler handler) { onNativeCall_ = std::move(handler); }

    // Launches and waits for the first answer. False with `error` when chromium is missing,
    // ends early or stays silent past the start time limit; nothing is left running then.
    bool Start(const ChromiumEngineSettings& settings, std::string* error);
    // Asks the browser to close, waits up to the grace time, then kills the process group.
    // Every open browser reports its close. Not from inside a handler or client call.
    void Shutdown();
    bool IsRunning() const { return connection_ != nullptr && !connection_->IsClosed(); }
    // Handles what the pipe has ready now and fails overdue calls, without waiting: the
    // same work the run loop's watches do when the thread waits. Does nothing when called
    // from inside that work (a handler or client call).
    void RunReadyWork();

    // A new page target of `width` x `height` CSS pixels loading `url` (empty: it stays
    // blank). Creation completes later (client OnCreated or OnCreateFailed). Null when the
    // engine is not running.
    std::shared_ptr<ChromiumBrowser> CreateBrowser(const std::string& url, int width, int height,
                                                   ChromiumBrowserClient* client);
    std::vector<std::shared_ptr<ChromiumBrowser>> Browsers() const;

    // The browser process's group (its leader's id), -1 when not running.
    pid_t ProcessGroup() const { return process_.Pid(); }
    // The profile the browser process runs on — the launch's, or a temporary one when
    // another engine holds that — and its run folder (see ChromiumProcess); empty when
    // none runs.
    const std::string& ProfileFolder() const { return process_.ProfileFolder(); }
    const std::string& RunFolder() const { return process_.RunFolder(); }
    win32::TimeMs CallTimeout() const { return settings_.callTimeoutMs; }
    // The browser-level connection, for calls this API does not wrap (tests, benchmarks).
    DevToolsConnection* Connection() { return IsRunning() ? connection_.get() : nullptr; }

private:
    friend class ChromiumBrowser;

    // Browser side.
    void OnNativeCall(ChromiumBrowser& browser, const NativeCall& call);
    const std::vector<std::string>& Scripts() const { return scripts_; }
    void Forget(ChromiumBrowser& browser);

    bool PumpUntil(const std::function<bool()>& done, win32::TimeMs timeoutMs);
    // One poll of the pipe for at most `waitMs`, handling what is ready.
    void PollOnce(int waitMs);
    void WatchPipe();
    void UnwatchPipe();
    void ArmExpiry(win32::TimeMs due);
    void OnExpiry();
    void OnBrowserEvent(const std::string& method, const Json& params);
    void OnAttached(const Json& params);
    void OnCreateReply(const std::shared_ptr<ChromiumBrowser>& browser, const DevToolsReply& reply);
    void OnEngineGone();
    void TearDown();
    std::shared_ptr<ChromiumBrowser> ByTarget(const std::string& targetId) const;

    ChromiumEngineSettings settings_;
    ChromiumProcess process_;
    std::unique_ptr<DevToolsConnection> connection_;
    std::vector<std::string> extensionSources_;
    std::vector<std::string> scripts_;  // prelude first, then each rewritten extension
    NativeCallHandler onNativeCall_;
    int nextIdentifier_ = 1;
    std::map<int, std::shared_ptr<ChromiumBrowser>> browsers_;
    std::map<std::string, std::unique_ptr<DevToolsSession>> unclaimed_;  // attached, not yet ours
    win32::WatchId readWatch_ = 0;
    win32::WatchId writeWatch_ = 0;
    win32::TaskId expiryTask_ = 0;
    win32::TimeMs expiryDue_ = -1;
    win32::TaskId teardownTask_ = 0;
    int workDepth_ = 0;  // > 0 while pipe input or call expiry is being handled
};

}  // namespace lumeno::cef::chromium
