// Pages of the scripted engine: test objects standing for what a real page would be and
// do. A test registers them by address (ScriptedEngine::AddPage); a browser navigating to
// an address shows the page registered for it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win32/base/Clock.h"

namespace lumeno::cef::scripted {

// A value a page passes to a native function. Object stands for the receiver of a
// plain call (the page's global object).
struct ScriptValue {
    enum class Kind { Undefined, String, Function, Object };

    static ScriptValue Undefined() { return {Kind::Undefined, {}}; }
    static ScriptValue String(std::u16string text) { return {Kind::String, std::move(text)}; }
    static ScriptValue Function() { return {Kind::Function, {}}; }

    Kind kind = Kind::Undefined;
    std::u16string text;
};

// Something a page does: on load (ScriptedPage::onLoad) or when a test says so
// (ScriptedBrowser::Run). It happens in the engine's work, as page events do.
struct PageAction {
    enum class Kind { CallNative, OpenWindow, SetTitle, ContextMenu };

    // The page calls a registered extension's native function, as the extension's own
    // script would (Vamoro.jsPacket(str, callback) calls jsPacket(str, callback)).
    static PageAction CallNative(std::u16string function, std::vector<ScriptValue> arguments) {
        return {Kind::CallNative, std::move(function), {}, std::move(arguments)};
    }
    // window.open(url, targetName).
    static PageAction OpenWindow(std::u16string url, std::u16string targetName = {}) {
        return {Kind::OpenWindow, std::move(url), std::move(targetName), {}};
    }
    // document.title = title.
    static PageAction SetTitle(std::u16string title) {
        return {Kind::SetTitle, std::move(title), {}, {}};
    }
    // The user right-clicks the page.
    static PageAction ContextMenu() { return {Kind::ContextMenu, {}, {}, {}}; }

    Kind kind;
    // CallNative: the function; OpenWindow: the address; SetTitle: the title.
    std::u16string text;
    // OpenWindow: the target frame name.
    std::u16string target;
    std::vector<ScriptValue> arguments;
};

struct ScriptedPage {
    // A time that never comes: the document never arrives, or the page never ends loading.
    static constexpr win32::TimeMs kNever = -1;

    // Empty: the page has no title and the engine shows its address instead.
    std::u16string title;
    // From the start of the navigation until the document arrives.
    win32::TimeMs documentAfterMs = 10;
    // From the document until loading ends (its frames included) and onLoad runs.
    win32::TimeMs loadedAfterMs = 10;
    // Addresses of the document's iframes; each shows the page registered for it, whose
    // onLoad runs in that frame when the whole page has loaded (before the main frame's).
    std::vector<std::u16string> frames;
    std::vector<PageAction> onLoad;
};

}  // namespace lumeno::cef::scripted
