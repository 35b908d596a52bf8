// The host's socket headers stand beside the Windows declarations here.
#define WIN32_LEAN_AND_MEAN
#include "ChromiumHarness.h"

#include "cef/Engine.h"
#include "cef/chromium/ChromiumProcess.h"
#include "win32/Windows.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::cef::test {

using chromium::Json;
using win32::Clock;
using win32::TimeMs;

namespace {

// Registered as endless on the harness's server: a request for it gets no answer until the server
// stops or a minute has passed.
constexpr const char* kEndlessPath = "/__endless";
constexpr const char* kSourceNameMark = "\n//# sourceURL=";

// `text` as a script string literal that cannot end the script element around it.
std::string ScriptString(const std::string& text) {
    std::string literal = Json(text).dump();
    for (std::size_t at; (at = literal.find('<')) != std::string::npos;) {
        literal.replace(at, 1, "\\u003c");
    }
    return literal;
}

// Fits element text and double-quoted attributes; single quotes pass through unchanged. Going
// character by character keeps the new '&' from being escaped again: a<b&c becomes a&lt;b&amp;c.
std::string HtmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

ChromiumHarness::ChromiumHarness() {
    Clock::UseReal();
    chromium::testing::UseTemporaryHome(home_.Path());
    server_.AddEndless(kEndlessPath);
    backend_ = std::make_shared<chromium::ChromiumBackend>();
}

ChromiumHarness::~ChromiumHarness() {
    // Replies find their watch by browser id, so one that comes while the backend ends finds none
    // and returns.
    watches_.clear();
    backend_.reset();
}

// All steps go, in order, into one load handler, so they run after the page's frames have loaded.
// Serving the same path again replaces the page.
std::u16string ChromiumHarness::Serve(const std::string& path, const TestPage& page) {
    std::string steps;
    for (const TestStep& step : page.onLoad) {
        switch (step.kind) {
            case TestStep::Kind::JsPacket:
                // The text a with a callback becomes Vamoro.jsPacket("a",function(){});
                steps += "Vamoro.jsPacket(" + ScriptString(step.text) +
                         (step.withCallback ? ",function(){});" : ");");
                break;
            case TestStep::Kind::OpenWindow:
                steps += "window.open(" + ScriptString(server_.Url(step.text)) + ");";
                break;
            case TestStep::Kind::SetTitle:
                steps += "document.title=" + ScriptString(step.text) + ";";
                break;
        }
    }
    std::string html = "<!DOCTYPE html><html><head>";
    if (!page.title.empty()) html += "<title>" + HtmlText(page.title) + "</title>";
    html += "</head><body style='height:500px'>";
    for (const std::string& frame : page.framePaths) {
        html += "<iframe src=\"" + HtmlText(frame) + "\"></iframe>";
    }
    // The unanswered image holds back the page's load event, and with it the steps in the load
    // handler.
    if (page.keepsLoading) html += std::string("<img src=\"") + kEndlessPath + "\">";
    html += "<script>addEventListener('load',function(){" + steps + "});</script></body></html>";
    server_.Add(path, std::move(html));
    return AddressOf(path);
}

std::u16string ChromiumHarness::AddressOf(const std::string& path) const {
    return CefString(server_.Url(path)).ToString16();
}

std::string ChromiumHarness::Unavailable() const {
    // An empty result means chromium was found and the tests can run.
    return chromium::ChromiumProcess::FindExecutable("").empty() ? "chromium is not installed" : "";
}

CefSettings ChromiumHarness::Prepare() {
    Engine::UseBackend(backend_);
    CefSettings settings;
    settings.no_sandbox = true;
    settings.command_line_args_disabled = true;
    // The profile lies inside the temporary home and is deleted with it.
    settings.cache_path = win32::WindowsPathFromLinux(home_.Path() + "/cache");
    settings.locale = "ko-KR,ko";
    settings.accept_language_list = "ko-KR,ko";
    return settings;
}

// The condition is tested after the messages and before the deadline, so even a bound of 0 gives
// one full pass, and success on the last pass counts. The return can come about one wait after the
// bound.
bool ChromiumHarness::RunUntil(const std::function<bool()>& done, TimeMs boundMs) {
    const TimeMs end = Clock::Now() + boundMs;
    for (;;) {
        // As the program's loop: every message, then the engine's work.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            cef_do_message_loop_work();
        }
        // Done on each pass, so that a page opened during the wait, such as a popup, gets its
        // session too.
        WatchNewPages();
        if (done()) return true;
        if (Clock::Now() >= end) return false;
        chromium::testing::WaitAWhile(10);
    }
}

void ChromiumHarness::RunFor(TimeMs ms) {
    RunUntil([] { return false; }, ms);
}

void ChromiumHarness::RightClick(const CefRefPtr<CefBrowser>& browser) {
    auto found = Find(browser);
    if (!found) return;
    if (auto* connection = backend_->Engine()->Connection()) {
        // The session id is empty because Target commands go to the browser itself, not to a page.
        connection->Call("Target.activateTarget", {{"targetId", found->Page()->TargetId()}}, "",
                         {});
    }
    // Without a session yet, the click waits in the watch, so the caller has to keep the loop
    // running after this returns.
    InSession(browser->GetIdentifier(), [this](const std::string& sessionId) {
        // Looked up again because this may run much later, when the engine may be gone.
        auto* connection = backend_->Engine() ? backend_->Engine()->Connection() : nullptr;
        if (!connection) return;
        // The point (20, 20) is in page coordinates. On a served page with frames, the default
        // margins put it inside the first frame.
        for (const char* type : {"mousePressed", "mouseReleased"}) {
            connection->Call(
                "Input.dispatchMouseEvent",
                {{"type", type}, {"x", 20}, {"y", 20}, {"button", "right"}, {"clickCount", 1}},
                sessionId, {});
        }
    });
}

void ChromiumHarness::CrashPage(const CefRefPtr<CefBrowser>& browser) {
    InSession(browser->GetIdentifier(), [this](const std::string& sessionId) {
        if (auto* connection = backend_->Engine() ? backend_->Engine()->Connection() : nullptr) {
            // The reply is ignored; the crash becomes visible through the Inspector.targetCrashed
            // event.
            connection->Call("Page.crash", Json::object(), sessionId, {});
        }
    });
}

bool ChromiumHarness::Crashed(const CefRefPtr<CefBrowser>& browser) const {
    auto watch = watches_.find(browser->GetIdentifier());
    return watch != watches_.end() && watch->second.crashed;
}

std::vector<std::u16string> ChromiumHarness::ScriptsRun(const CefRefPtr<CefBrowser>& browser) {
    std::vector<std::u16string> codes;
    auto watch = browser ? watches_.find(browser->GetIdentifier()) : watches_.end();
    if (watch == watches_.end()) return codes;
    for (const std::string& id : watch->second.scriptIds) {
        auto source = watch->second.sources.find(id);
        // Stopping here, not skipping, keeps the result a prefix of the compile order: with ids 5,
        // 6, 7 and sources for 5 and 7, only 5 is returned.
        if (source == watch->second.sources.end()) break;  // still on its way
        codes.push_back(source->second);
    }
    return codes;
}

CefRefPtr<chromium::ChromiumCefBrowser> ChromiumHarness::Find(
    const CefRefPtr<CefBrowser>& browser) const {
    return browser ? backend_->FindBrowser(browser->GetIdentifier()) : nullptr;
}

void ChromiumHarness::WatchNewPages() {
    auto* connection = backend_->Engine() ? backend_->Engine()->Connection() : nullptr;
    if (!connection) return;
    for (const auto& browser : backend_->Browsers()) {
        const int id = browser->GetIdentifier();
        if (!browser->IsOpen() || watches_.count(id)) continue;
        // The entry is made before the reply arrives; otherwise each later pass would attach to
        // the page again.
        watches_[id];
        connection->Call(
            "Target.attachToTarget", {{"targetId", browser->Page()->TargetId()}, {"flatten", true}},
            "", [this, id, connection](const chromium::DevToolsReply& reply) {
                auto watch = watches_.find(id);
                const std::string sessionId = reply.result.value("sessionId", "");
                // A failed attach carries no session id. The entry stays, so no second attempt is
                // made.
                if (watch == watches_.end() || sessionId.empty()) return;
                watch->second.sessionId = sessionId;
                // Set before Debugger.enable, which at once reports scripts the page has already
                // compiled; without a handler those events would be lost.
                connection->SetEventHandler(
                    sessionId,
                    [this, id](const std::string& m, const Json& p) { OnWatchEvent(id, m, p); });
                connection->Call("Debugger.enable", Json::object(), sessionId, {});
                // The list is emptied as it is taken, so each call runs once. Later calls find the
                // session id set and run directly.
                for (auto& call : std::exchange(watch->second.waiting, {})) call(sessionId);
            });
    }
}

// Runs the call at once if the session exists, or when it is attached. For a browser that has no
// watch even after looking for new pages, the call is dropped.
void ChromiumHarness::InSession(int browser, std::function<void(const std::string&)> call) {
    WatchNewPages();
    auto watch = watches_.find(browser);
    if (watch == watches_.end()) return;
    if (watch->second.sessionId.empty()) {
        watch->second.waiting.push_back(std::move(call));
    } else {
        call(watch->second.sessionId);
    }
}

void ChromiumHarness::OnWatchEvent(int browser, const std::string& method, const Json& params) {
    if (method == "Inspector.targetCrashed") {
        if (auto watch = watches_.find(browser); watch != watches_.end())
            watch->second.crashed = true;
        return;
    }
    // Only the scripts the program runs carry a source name; the page's own and the
    // engine's set-up scripts do not.
    if (method != "Debugger.scriptParsed" || !params.value("hasSourceURL", false)) return;
    auto* connection = backend_->Engine() ? backend_->Engine()->Connection() : nullptr;
    auto watch = watches_.find(browser);
    if (!connection || watch == watches_.end()) return;
    const std::string scriptId = params.value("scriptId", "");
    // Recorded before the source is requested, so the order follows the events and not the
    // replies.
    watch->second.scriptIds.push_back(scriptId);
    connection->Call("Debugger.getScriptSource", {{"scriptId", scriptId}}, watch->second.sessionId,
                     [this, browser, scriptId](const chromium::DevToolsReply& reply) {
                         auto watch = watches_.find(browser);
                         if (watch == watches_.end()) return;
                         std::string source = reply.result.value("scriptSource", "");
                         // Cuts from the last mark on: "f()\n//# sourceURL=a.js" gives "f()".
                         // Without a mark, rfind returns npos and the whole source stays.
                         source = source.substr(0, source.rfind(kSourceNameMark));
                         // A reply without a source is stored as an empty text, so ScriptsRun does
                         // not stop at this id.
                         watch->second.sources[scriptId] = CefString(source).ToString16();
                     });
}

}  // namespace lumeno::cef::test

#include "platform/cef/EngineConformanceTest.h"

namespace lumeno::cef::test {

// The suite receives a factory, so no harness, server or temporary home exists until the factory
// is called.
INSTANTIATE_TEST_SUITE_P(Chromium, EngineConformance,
                         ::testing::Values(HarnessFactory{
                             "chromium", [] { return std::make_unique<ChromiumHarness>(); }}));

}  // namespace lumeno::cef::test
