// The conformance harness of the scripted engine: pages become ScriptedPage objects,
// time is the virtual clock, and the desktop's test driver runs the loop.
#pragma once

#include <memory>

#include "EngineHarness.h"
#include "cef/Engine.h"
#include "cef/scripted/ScriptedEngine.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace lumeno::cef::test {

class ScriptedHarness : public EngineHarness {
public:
    ScriptedHarness();
    ~ScriptedHarness() override;

    std::u16string Serve(const std::string& path, const TestPage& page) override;
    std::u16string AddressOf(const std::string& path) const override;
    CefSettings Prepare() override;
    bool RunUntil(const std::function<bool()>& done, win32::TimeMs boundMs) override;
    void RunFor(win32::TimeMs ms) override;
    void RightClick(const CefRefPtr<CefBrowser>& browser) override;
    std::vector<std::u16string> ScriptsRun(const CefRefPtr<CefBrowser>& browser) override;

    scripted::ScriptedEngine& Engine() { return *engine_; }

private:
    CefRefPtr<scripted::ScriptedBrowser> Find(const CefRefPtr<CefBrowser>& browser) const;

    win32::ScopedVirtualClock clock_{1000};
    std::shared_ptr<scripted::ScriptedEngine> engine_;
    win32::DesktopControl desktop_;
};

}  // namespace lumeno::cef::test
