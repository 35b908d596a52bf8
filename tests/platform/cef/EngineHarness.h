// What the engine conformance tests need from a backend beyond the engine interface: a
// way to serve test pages, to let time pass, and to act and look where a real user or
// page would (a right click, the menu on screen, the scripts a page ran). Each backend
// has one harness; the tests run unchanged on every harness.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cef/Cef.h"
#include "win32/base/Clock.h"
#include "win32/win32u/DesktopControl.h"

namespace lumeno::cef::test {

// What a test page does once it has loaded.
struct TestStep {
    enum class Kind { JsPacket, OpenWindow, SetTitle };

    // Vamoro.jsPacket(text, callback), or without a callback.
    static TestStep JsPacket(std::string text, bool withCallback = true) {
        return {Kind::JsPacket, std::move(text), withCallback};
    }
    // window.open of the page served at `path`.
    static TestStep OpenWindow(std::string path) {
        return {Kind::OpenWindow, std::move(path), false};
    }
    static TestStep SetTitle(std::string title) {
        return {Kind::SetTitle, std::move(title), false};
    }

    Kind kind;
    std::string text;  // JsPacket: the text; OpenWindow: the path; SetTitle: the title
    bool withCallback = true;
};

struct TestPage {
    static TestPage Titled(std::string title) {
        TestPage page;
        page.title = std::move(title);
        return page;
    }
    TestPage& WithFrame(std::string path) {
        framePaths.push_back(std::move(path));
        return *this;
    }
    TestPage& OnLoad(TestStep step) {
        onLoad.push_back(std::move(step));
        return *this;
    }
    TestPage& KeepingLoading() {
        keepsLoading = true;
        return *this;
    }

    std::string title;
    std::vector<std::string> framePaths;  // iframes showing the pages served there
    std::vector<TestStep> onLoad;
    bool keepsLoading = false;  // the page never finishes loading
};

class EngineHarness {
public:
    virtual ~EngineHarness() = default;

    // Serves `page` at `path` (starting with "/"); returns its address.
    virtual std::u16string Serve(const std::string& path, const TestPage& page) = 0;
    virtual std::u16string AddressOf(const std::string& path) const = 0;

    // Why this backend cannot run on this machine (its engine is not installed); empty
    // when it can. The tests are skipped then.
    virtual std::string Unavailable() const { return {}; }
    // Settings for cef_initialize, and readying the backend the next cef_initialize uses.
    virtual CefSettings Prepare() = 0;

    // Lets the engine work until `done` holds or `boundMs` have passed; whether it holds.
    virtual bool RunUntil(const std::function<bool()>& done, win32::TimeMs boundMs) = 0;
    // Lets the engine work for `ms`, to show that something does not happen.
    virtual void RunFor(win32::TimeMs ms) = 0;

    // The user right-clicks the page of `browser`.
    virtual void RightClick(const CefRefPtr<CefBrowser>& browser) = 0;
    // The user will choose `commandId` from the next menu the desktop shows. A context
    // menu is the desktop's popup menu, which waits for its choice: say it before the click.
    void ChooseNextMenuItem(int commandId) { win32::DesktopControl().ChooseMenuItem(commandId); }
    // The command ids of the last menu the desktop showed over `browser`; none when none was.
    std::optional<std::vector<int>> ShownMenu(const CefRefPtr<CefBrowser>& browser) {
        const HWND window = browser->GetHost()->GetWindowHandle();
        const auto menus = win32::DesktopControl().PopupMenus();
        for (auto menu = menus.rbegin(); menu != menus.rend(); ++menu) {
            if (menu->owner != window) continue;
            std::vector<int> ids;
            for (const auto& item : menu->items) ids.push_back(static_cast<int>(item.id));
            return ids;
        }
        return std::nullopt;
    }
    // The code of every script run in `browser`, in order.
    virtual std::vector<std::u16string> ScriptsRun(const CefRefPtr<CefBrowser>& browser) = 0;
};

// A backend's harness maker, named for the tests' names.
struct HarnessFactory {
    std::string backend;
    std::function<std::unique_ptr<EngineHarness>()> make;

    friend void PrintTo(const HarnessFactory& factory, std::ostream* out) {
        *out << factory.backend;
    }
};

}  // namespace lumeno::cef::test
