/*
 * Drives one Chromium process over a command pipe and a reply pipe, and keeps the table of
 * browsers whose page targets live in it. Start polls the pipes itself until its opening commands
 * are answered, then hands them to the run loop. From then on, target events attach, update or
 * close the browser found by target id. A creation reply and its attachment event may come in
 * either order, so a session without a known browser waits in unclaimed_. Shutdown, a failed start
 * and a lost engine all end in TearDown.
 */
#include "cef/chromium/ChromiumEngine.h"

#include <poll.h>

#include <chrono>

#include "cef/chromium/PageScript.h"

namespace lumeno::cef::chromium {
namespace {

using win32::FdEvents;
using win32::RunLoop;

// How long a popup waits paused for its opener's window.open event.
constexpr win32::TimeMs kWindowOpenWaitMs = 1000;

// A missing key and a value that is not a string both give an empty string, which the callers here
// treat as absent.
std::string Text(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ChromiumEngine::~ChromiumEngine() { Shutdown(); }

void ChromiumEngine::RegisterExtension(const std::string& source) {
    extensionSources_.push_back(source);
    std::vector<std::string> names;
    for (const std::string& s : extensionSources_) {
        for (std::string& n : PageScript::NativeNames(s)) names.push_back(std::move(n));
    }
    // The list is rebuilt as a whole because the prelude comes first and needs the native names of
    // all sources: two extensions give three scripts. Sessions already set up keep the scripts
    // they were given.
    scripts_.clear();
    scripts_.push_back(PageScript::Prelude(names));
    for (const std::string& s : extensionSources_) scripts_.push_back(PageScript::Rewrite(s));
}

bool ChromiumEngine::Start(const ChromiumEngineSettings& settings, std::string* error) {
    if (IsRunning()) return true;
    // An earlier engine may have ended with its teardown still queued. Running it here also
    // cancels that task, which would otherwise take down the new connection.
    TearDown();
    settings_ = settings;
    if (scripts_.empty()) scripts_.push_back(PageScript::Prelude({}));
    if (!process_.Start(settings.launch, error)) return false;
    connection_ =
        std::make_unique<DevToolsConnection>(process_.TakeReplyFd(), process_.TakeCommandFd());

    // The reply handlers hold these locals by reference, so no call may stay pending once this
    // function returns. On failure TearDown closes the connection, and its pending calls, before
    // that.
    int answered = 0;
    std::string failure;
    auto expect = [&](const DevToolsReply& r) {
        ++answered;
        if (!r.ok && failure.empty()) failure = r.error;
    };
    win32::TimeMs limit = settings.startTimeoutMs;
    auto call = [&](const char* method, Json params) {
        // A pipe found closed while sending fails this call and refuses the next ones.
        if (connection_->Call(method, std::move(params), "", expect, limit) == 0) {
            // A call that could not be sent still counts as answered, so the wait below ends at
            // once instead of running to its limit.
            expect(DevToolsReply{false, Json::object(), DevToolsConnection::kClosed});
        }
    };
    call("Browser.getVersion", Json::object());
    call("Target.setDiscoverTargets", {{"discover", true}});
    // Every page target stops before its first script until we have set it up.
    call("Target.setAutoAttach", {{"autoAttach", true},
                                  {"waitForDebuggerOnStart", true},
                                  {"flatten", true},
                                  {"filter", Json::array({{{"type", "page"}}})}});
    // Set before PumpUntil starts reading, so that target events mixed in with the first replies
    // reach OnBrowserEvent.
    connection_->SetEventHandler(
        "", [this](const std::string& m, const Json& p) { OnBrowserEvent(m, p); });
    // The 3 is the number of `call` lines above and must change with them.
    bool replied = PumpUntil([&] { return answered == 3; }, limit);
    if (!replied || !failure.empty() || connection_->IsClosed()) {
        // The message is put together before TearDown, which destroys the connection asked about
        // here.
        if (error) {
            bool silent = !replied || failure == DevToolsConnection::kTimedOut;
            *error = silent                    ? "chromium did not answer in time"
                     : connection_->IsClosed() ? "chromium ended during start"
                                               : "chromium refused to start: " + failure;
        }
        TearDown();
        return false;
    }
    // Only a started engine gets this handler; a pipe that closes during the start is dealt with
    // by the branch above. The loop's watches also wait until now, since PumpUntil polls the same
    // descriptors.
    connection_->SetClosedHandler([this] { OnEngineGone(); });
    connection_->SetExpiryHandler([this](win32::TimeMs due) { ArmExpiry(due); });
    WatchPipe();
    // Calls made before the expiry handler was set did not reach ArmExpiry, so the earliest
    // deadline is asked for once.
    ArmExpiry(connection_->NextDeadline());
    return true;
}

void ChromiumEngine::Shutdown() {
    if (connection_ && !connection_->IsClosed()) {
        // This close is expected: without its handler the connection does not queue OnEngineGone's
        // teardown beside the one below.
        connection_->SetClosedHandler({});
        connection_->Call("Browser.close", Json::object(), "", {}, settings_.shutdownGraceMs);
        auto started = std::chrono::steady_clock::now();
        PumpUntil([&] { return connection_->IsClosed(); }, settings_.shutdownGraceMs);
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - started)
                         .count();
        // Closing the pipe and leaving the process share one grace period: of 3000 ms, a close
        // that took 800 leaves 2200 for the exit.
        process_.WaitForExit(std::max<win32::TimeMs>(0, settings_.shutdownGraceMs - spent));
    }
    TearDown();
}

// May be called in any state, also twice in a row: each step checks for or resets what it
// releases.
void ChromiumEngine::TearDown() {
    if (teardownTask_) RunLoop::Current().CancelTask(teardownTask_);
    teardownTask_ = 0;
    UnwatchPipe();
    if (expiryTask_) RunLoop::Current().CancelTask(expiryTask_);
    expiryTask_ = 0;
    expiryDue_ = -1;
    if (connection_) {
        connection_->SetClosedHandler({});
        connection_->Close();  // fails whatever is still pending
    }
    process_.Kill();
    unclaimed_.clear();
    // MarkClosed calls back into Forget, which would erase from the map during this loop. With the
    // browsers moved out, Forget finds nothing and returns.
    auto browsers = std::move(browsers_);
    browsers_.clear();
    for (auto& [id, browser] : browsers) {
        browser->MarkClosed();
        // Others may still hold the browser; without its engine pointer it drops later commands
        // instead of reaching an engine that may be gone.
        browser->ForgetEngine();
    }
    // Last, because the sessions released or detached above were built on this connection.
    connection_.reset();
}

std::shared_ptr<ChromiumBrowser> ChromiumEngine::CreateBrowser(const std::string& url, int width,
                                                               int height,
                                                               ChromiumBrowserClient* client) {
    if (!IsRunning()) return nullptr;
    auto browser =
        std::make_shared<ChromiumBrowser>(*this, nextIdentifier_++, false, client, width, height);
    // The map keeps the browser alive while the engine works, even if the caller drops the
    // returned pointer.
    browsers_[browser->Identifier()] = browser;
    // The page is made blank and paused; the URL is loaded once the script object is in.
    // Each page has a window of its own, as each browser has here: a page in a background
    // tab would paint no frames and finish no wheel input.
    if (!url.empty()) browser->Navigate(url);
    std::weak_ptr<ChromiumBrowser> weak = browser;
    connection_->Call(
        "Target.createTarget", {{"url", "about:blank"}, {"newWindow", true}}, "",
        [this, weak](const DevToolsReply& reply) {
            if (auto b = weak.lock()) OnCreateReply(b, reply);
        },
        settings_.callTimeoutMs);
    return browser;
}

void ChromiumEngine::OnCreateReply(const std::shared_ptr<ChromiumBrowser>& browser,
                                   const DevToolsReply& reply) {
    std::string targetId = reply.ok ? Text(reply.result, "targetId") : "";
    if (targetId.empty()) {
        browser->FailCreation(reply.ok ? "no target" : reply.error);
        return;
    }
    if (browser->IsClosed()) {  // closed by its owner before the engine answered
        // The target is not wanted any more: its waiting session is dropped, if it came first, and
        // the page is closed by id.
        unclaimed_.erase(targetId);
        connection_->Call("Target.closeTarget", {{"targetId", targetId}}, "", {});
        return;
    }
    // From here ByTarget can find the browser, so an attachment event that comes later goes
    // straight to it in OnAttached.
    browser->SetTarget(targetId);
    auto waiting = unclaimed_.find(targetId);
    if (waiting == unclaimed_.end()) return;  // attachedToTarget will follow
    auto session = std::move(waiting->second);
    unclaimed_.erase(waiting);
    browser->Attach(std::move(session), {});
}

// The result is a copy that shares ownership, so a caller may close browsers while going through
// it, although closing erases them from the map.
std::vector<std::shared_ptr<ChromiumBrowser>> ChromiumEngine::Browsers() const {
    std::vector<std::shared_ptr<ChromiumBrowser>> all;
    for (const auto& [id, b] : browsers_) all.push_back(b);
    return all;
}

std::shared_ptr<ChromiumBrowser> ChromiumEngine::ByTarget(const std::string& targetId) const {
    // A browser has an empty target id until its creation reply; without this check, an event
    // lacking an id would match it.
    if (targetId.empty()) return nullptr;
    for (const auto& [id, b] : browsers_) {
        if (b->TargetId() == targetId) return b;
    }
    return nullptr;
}

void ChromiumEngine::OnBrowserEvent(const std::string& method, const Json& params) {
    if (method == "Target.attachedToTarget") {
        OnAttached(params);
        return;
    }
    // Some events wrap the target's description in `targetInfo`, others carry `targetId` at the
    // top level; both are read the same way.
    const Json& info = params.contains("targetInfo") ? params["targetInfo"] : params;
    std::string targetId = Text(info, "targetId");
    if (method == "Target.targetInfoChanged") {
        if (auto b = ByTarget(targetId)) b->OnTargetInfo(info);
    } else if (method == "Target.targetCrashed") {
        if (auto b = ByTarget(targetId)) b->OnTargetCrashed();
    } else if (method == "Target.targetDestroyed" || method == "Target.detachedFromTarget") {
        unclaimed_.erase(targetId);
        if (auto b = ByTarget(targetId)) b->MarkClosed();
    }
}

void ChromiumEngine::OnAttached(const Json& params) {
    const Json& info = params.value("targetInfo", Json::object());
    std::string sessionId = Text(params, "sessionId");
    std::string targetId = Text(info, "targetId");
    if (sessionId.empty() || targetId.empty()) return;
    auto session = std::make_unique<DevToolsSession>(*connection_, sessionId, targetId);
    if (Text(info, "type") != "page") {
        // The session is not kept, but the target must be resumed first or it would stay paused at
        // its start.
        session->Call("Runtime.runIfWaitingForDebugger", Json::object());
        return;
    }
    if (auto ours = ByTarget(targetId)) {
        ours->Attach(std::move(session), {});
        return;
    }
    auto opener = ByTarget(Text(info, "openerId"));
    if (!opener) {
        // Most likely a target we asked for whose reply is still on its way.
        unclaimed_[targetId] = std::move(session);
        return;
    }
    // The popup starts with its opener's client and no size. Attach sends no size while it is 0 by
    // 0, so OnPopup is the client's chance to set one before the page runs.
    auto popup =
        std::make_shared<ChromiumBrowser>(*this, nextIdentifier_++, true, opener->Client(), 0, 0);
    popup->SetTarget(targetId);
    popup->SetOpener(opener);
    browsers_[popup->Identifier()] = popup;
    // The opener's window.open event and the popup's attachment come by different routes
    // and in either order; the popup stays paused until both are in, or for a short while.
    std::weak_ptr<ChromiumBrowser> weakOpener = opener;
    std::weak_ptr<ChromiumBrowser> weakPopup = popup;
    // A std::function must be copyable and a unique_ptr is not. The shared holder lets both copies
    // of `attach` refer to the one session.
    auto shared = std::make_shared<std::unique_ptr<DevToolsSession>>(std::move(session));
    auto attach = [weakOpener, weakPopup, shared] {
        auto o = weakOpener.lock();
        auto p = weakPopup.lock();
        // The first run moves the session out, so the second stops here, before TakeWindowOpen
        // could take the features of another popup.
        if (!p || !*shared) return;
        PopupFeatures features = o ? o->TakeWindowOpen() : PopupFeatures{};
        p->Attach(std::move(*shared), [o, p, features] {
            if (o && o->Client()) o->Client()->OnPopup(*o, *p, features);
        });
    };
    opener->WhenWindowOpenKnown(attach);
    // If the event comes after 200 ms, the popup attaches then and this task finds the session
    // gone. If none comes, the task attaches it after 1000 ms with empty features.
    RunLoop::Current().PostDelayedTask(kWindowOpenWaitMs, attach);
}

void ChromiumEngine::OnNativeCall(ChromiumBrowser& browser, const NativeCall& call) {
    if (onNativeCall_) onNativeCall_(browser, call);
}

void ChromiumEngine::Forget(ChromiumBrowser& browser) {
    auto found = browsers_.find(browser.Identifier());
    // The pointer is compared as well as the number, so only this very browser is removed. During
    // TearDown the map is already empty and nothing is posted.
    if (found == browsers_.end() || found->second.get() != &browser) return;
    // The map may hold the last reference, and the caller is the browser itself.
    auto keep = found->second;
    browsers_.erase(found);
    RunLoop::Current().PostTask([keep] {});
}

void ChromiumEngine::OnEngineGone() {
    // Called from inside the connection: the teardown runs right after, from the loop.
    UnwatchPipe();
    // The loss can be noticed by both the closed handler and the write watch; one queued teardown
    // is enough.
    if (teardownTask_) return;
    for (auto& b : Browsers()) b->MarkClosed();
    teardownTask_ = RunLoop::Current().PostTask([this] {
        // Cleared first, so that TearDown does not try to cancel the task it is running in.
        teardownTask_ = 0;
        TearDown();
    });
}

bool ChromiumEngine::PumpUntil(const std::function<bool()>& done, win32::TimeMs timeoutMs) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (!done()) {
        // The last read may have brought the awaited answer together with the end of the pipe, so
        // the condition is asked once more.
        if (!connection_ || connection_->IsClosed()) return done();
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return false;
        // Waits are cut into slices of at most 50 ms, so overdue calls expire along the way: 120
        // ms left gives waits of about 50, 50 and 20.
        PollOnce(static_cast<int>(std::min<long long>(left, 50)));
    }
    return true;
}

void ChromiumEngine::RunReadyWork() {
    // A handler that asks for ready work while replies are being read gets none, since reading
    // again there would re-enter the connection.
    if (workDepth_ > 0 || !IsRunning()) return;
    PollOnce(0);
}

void ChromiumEngine::PollOnce(int waitMs) {
    ++workDepth_;
    pollfd fds[2] = {
        {connection_->ReadFd(), POLLIN, 0},
        {connection_->WriteFd(), static_cast<short>(connection_->WantsWrite() ? POLLOUT : 0), 0}};
    int ready = poll(fds, 2, waitMs);
    // poll reports errors and hang-ups even when no event was asked for, so a broken command pipe
    // gets here with nothing queued. That may close the connection, hence the check before
    // reading.
    if (ready > 0 && fds[1].revents) connection_->OnWritable();
    if (ready > 0 && fds[0].revents && !connection_->IsClosed()) connection_->OnReadable();
    // Runs even when poll timed out or failed, because a silent engine is what makes calls
    // overdue.
    connection_->ExpireOverdueCalls();
    --workDepth_;
}

void ChromiumEngine::WatchPipe() {
    RunLoop& loop = RunLoop::Current();
    readWatch_ = loop.WatchFd(connection_->ReadFd(), FdEvents::Readable, [this](FdEvents) {
        if (!connection_) return;
        ++workDepth_;
        connection_->OnReadable();
        --workDepth_;
    });
    // A pipe with room is always writable and would keep waking the loop, so writability is
    // watched only while output is queued. The handler below switches it as the queue fills and
    // empties.
    writeWatch_ = loop.WatchFd(connection_->WriteFd(),
                               connection_->WantsWrite() ? FdEvents::Writable : FdEvents::None,
                               [this](FdEvents events) {
                                   if (!connection_) return;
                                   if (!win32::Any(events, FdEvents::Closed)) {
                                       connection_->OnWritable();
                                       return;
                                   }
                                   // The browser stopped reading: it is gone or going.
                                   connection_->Close();
                                   OnEngineGone();
                               });
    connection_->SetWriteInterestHandler([this](bool want) {
        if (writeWatch_) {
            RunLoop::Current().UpdateWatch(writeWatch_, want ? FdEvents::Writable : FdEvents::None);
        }
    });
}

void ChromiumEngine::UnwatchPipe() {
    RunLoop& loop = RunLoop::Current();
    if (readWatch_) loop.UnwatchFd(readWatch_);
    if (writeWatch_) loop.UnwatchFd(writeWatch_);
    // Zeroed ids make a second call harmless: OnEngineGone unwatches first and TearDown does so
    // again.
    readWatch_ = 0;
    writeWatch_ = 0;
    if (connection_) connection_->SetWriteInterestHandler({});
}

void ChromiumEngine::ArmExpiry(win32::TimeMs due) {
    // One timer serves all calls and keeps the earliest deadline. Armed for 5000, it ignores 8000
    // but is replaced for 3000; a negative value means there is no deadline.
    if (due < 0 || (expiryTask_ && expiryDue_ <= due)) return;
    RunLoop& loop = RunLoop::Current();
    if (expiryTask_) loop.CancelTask(expiryTask_);
    expiryDue_ = due;
    expiryTask_ = loop.PostDelayedTask(std::max<win32::TimeMs>(0, due - win32::Clock::Now()),
                                       [this] { OnExpiry(); });
}

void ChromiumEngine::OnExpiry() {
    // Reset before calls expire: their reply handlers may send new calls, whose deadlines
    // ArmExpiry would ignore if this spent timer still looked armed.
    expiryTask_ = 0;
    expiryDue_ = -1;
    if (!connection_) return;
    ++workDepth_;
    connection_->ExpireOverdueCalls();
    --workDepth_;
    // Picks up the later deadlines that ArmExpiry passed over while an earlier one was set.
    if (connection_) ArmExpiry(connection_->NextDeadline());
}

}  // namespace lumeno::cef::chromium
