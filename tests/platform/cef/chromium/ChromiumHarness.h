// The conformance harness of the Chromium backend: test pages become HTML served on
// 127.0.0.1 by the harness itself, time is the real clock (bounded waits that pump the
// thread's window messages and run loop as the program's loop does), and the user's
// right click and the scripts a page ran are seen through the engine's own debugging
// protocol, in a session of the harness's own on each page.
//
// Each harness has its own temporary home, profile folder and server.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cef/chromium/adapter/ChromiumBackend.h"
#include "platform/cef/EngineHarness.h"
#include "platform/cef/chromium/ChromiumTestSupport.h"

namespace lumeno::cef::test {

class ChromiumHarness : public EngineHarness {
public:
    ChromiumHarness();
    ~ChromiumHarness() override;

    std::u16string Serve(const std::string& path, const TestPage& page) override;
    std::u16string AddressOf(const std::string& path) const override;
    std::string Unavailable() const override;
    CefSettings Prepare() override;
    bool RunUntil(const std::function<bool()>& done, win32::TimeMs boundMs) override;
    void RunFor(win32::TimeMs ms) override;
    void RightClick(const CefRefPtr<CefBrowser>& browser) override;
    std::vector<std::u16string> ScriptsRun(const CefRefPtr<CefBrowser>& browser) override;

    // The renderer of `browser`'s page crashes; Crashed tells once the engine said so.
    void CrashPage(const CefRefPtr<CefBrowser>& browser);
    bool Crashed(const CefRefPtr<CefBrowser>& browser) const;

    chromium::ChromiumBackend& Backend() { return *backend_; }
    const std::string& Home() const { return home_.Path(); }

private:
    // The harness's own session on one page: scripts the program ran there (those named
    // by a source URL), in the order the page compiled them.
    struct Watch {
        std::string sessionId;
        std::vector<std::string> scriptIds;
        std::map<std::string, std::u16string> sources;
        std::vector<std::function<void(const std::string&)>> waiting;  // for the session
        bool crashed = false;
    };

    CefRefPtr<chromium::ChromiumCefBrowser> Find(const CefRefPtr<CefBrowser>& browser) const;
    // Starts watching every page that has a target and is not watched yet.
    void WatchNewPages();
    void InSession(int browser, std::function<void(const std::string& sessionId)> call);
    void OnWatchEvent(int browser, const std::string& method, const chromium::Json& params);

    chromium::testing::TempDir home_;
    chromium::testing::PageServer server_;
    std::shared_ptr<chromium::ChromiumBackend> backend_;
    std::map<int, Watch> watches_;
};

}  // namespace lumeno::cef::test
