/*
 * Lets the shared conformance tests run against the scripted engine. Serve turns a test's
 * description of a page into a scripted page under a full address, and Prepare installs the engine
 * as the backend, so it has to come before initialization. RunUntil and RunFor then move the
 * virtual clock, and the engine's work happens as they do. RightClick and ScriptsRun go through
 * Find to the scripted browser behind the plain interface.
 */
#include "ScriptedHarness.h"

#include "win32/base/RunLoop.h"

namespace lumeno::cef::test {

using scripted::PageAction;
using scripted::ScriptedPage;
using scripted::ScriptValue;
using win32::Clock;
using win32::RunLoop;
using win32::TimeMs;

ScriptedHarness::ScriptedHarness() : engine_(std::make_shared<scripted::ScriptedEngine>()) {}

ScriptedHarness::~ScriptedHarness() {
    // Members would be destroyed in reverse order, the desktop before the engine. Letting go of
    // the engine here means the desktop's last tasks run after that, with the virtual clock still
    // in place.
    engine_.reset();
    desktop_.Reset();
    desktop_.RunUntilIdle();
}

std::u16string ScriptedHarness::Serve(const std::string& path, const TestPage& page) {
    ScriptedPage scripted;
    scripted.title = CefString(page.title).ToString16();
    // Only the end of loading is withheld; the document's own time keeps its default.
    if (page.keepsLoading) scripted.loadedAfterMs = ScriptedPage::kNever;
    for (const auto& framePath : page.framePaths) scripted.frames.push_back(AddressOf(framePath));
    for (const TestStep& step : page.onLoad) {
        const std::u16string text = CefString(step.text).ToString16();
        switch (step.kind) {
            case TestStep::Kind::JsPacket:
                scripted.onLoad.push_back(PageAction::CallNative(
                    u"jsPacket",
                    {ScriptValue::String(text),
                     step.withCallback ? ScriptValue::Function() : ScriptValue::Undefined()}));
                break;
            case TestStep::Kind::OpenWindow:
                // For this step the text is a path on the test site, so it is made into a full
                // address.
                scripted.onLoad.push_back(PageAction::OpenWindow(AddressOf(step.text)));
                break;
            case TestStep::Kind::SetTitle:
                scripted.onLoad.push_back(PageAction::SetTitle(text));
                break;
        }
    }
    engine_->AddPage(AddressOf(path), std::move(scripted));
    return AddressOf(path);
}

std::u16string ScriptedHarness::AddressOf(const std::string& path) const {
    return u"http://pages.test" + CefString(path).ToString16();
}

CefSettings ScriptedHarness::Prepare() {
    lumeno::cef::Engine::UseBackend(engine_);
    CefSettings settings;
    settings.no_sandbox = true;
    settings.command_line_args_disabled = true;
    return settings;
}

bool ScriptedHarness::RunUntil(const std::function<bool()>& done, TimeMs boundMs) {
    const TimeMs end = Clock::Now() + boundMs;
    desktop_.RunUntilIdle();
    // Jumps from one due time to the next instead of stepping. With the clock at 1000 and a bound
    // of 100, work due at 1100 still runs, while work due at 1101 gives false at once, without
    // moving the clock. -1 means nothing is waiting, so more time would not help.
    while (!done()) {
        const TimeMs next = RunLoop::Current().NextDueTime();
        if (next == -1 || next > end) return false;
        desktop_.AdvanceBy(next - Clock::Now());
    }
    return true;
}

void ScriptedHarness::RunFor(TimeMs ms) { desktop_.AdvanceBy(ms); }

void ScriptedHarness::RightClick(const CefRefPtr<CefBrowser>& browser) {
    if (auto found = Find(browser)) found->Run(PageAction::ContextMenu());
}

std::vector<std::u16string> ScriptedHarness::ScriptsRun(const CefRefPtr<CefBrowser>& browser) {
    std::vector<std::u16string> codes;
    if (auto found = Find(browser)) {
        for (const auto& script : found->ExecutedScripts()) codes.push_back(script.code);
    }
    return codes;
}

CefRefPtr<scripted::ScriptedBrowser> ScriptedHarness::Find(
    const CefRefPtr<CefBrowser>& browser) const {
    // Null for a null browser; callers then do nothing or return an empty list.
    return browser ? engine_->FindBrowser(browser->GetIdentifier()) : nullptr;
}

}  // namespace lumeno::cef::test

#include "EngineConformanceTest.h"

namespace lumeno::cef::test {

INSTANTIATE_TEST_SUITE_P(Scripted, EngineConformance,
                         ::testing::Values(HarnessFactory{
                             "scripted", [] { return std::make_unique<ScriptedHarness>(); }}));

}  // namespace lumeno::cef::test
