// What a page gets from us before its own scripts run, and what comes back from it.
//
// Engine extensions are script sources that may declare native functions
// ("native function name();"). Pages have no such syntax, so each declaration becomes an
// ordinary function that hands its call to a runtime binding. A small prelude, run first in
// every document, takes the binding off the page's global object (page scripts cannot send
// through it or fake what it reports), offers the native calls, reports right-clicks and,
// in a top-level document, the title whenever it changes (the engine's target events do
// not follow document.title).
//
// The binding carries one JSON text per call: {"f": name, "a": [string values], "u": frame
// URL} for a native call, {"m": [x, y], "u": frame URL} for a context-menu request,
// {"t": title, "u": URL} for a title (the URL when the document, once parsed, has no
// title). The string value of an argument is the string itself, and empty for any other
// value.
//
// Thread: any; pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumeno::cef::chromium {

class PageScript {
public:
    // The name under which the binding is added to every page.
    static constexpr const char* kBindingName = "__lumenoBinding";

    // The script that must run first in every document, for these native function names.
    static std::string Prelude(const std::vector<std::string>& nativeNames);
    // `source` with every "native function name();" declaration made callable.
    static std::string Rewrite(const std::string& source);
    // The native function names `source` declares, in order.
    static std::vector<std::string> NativeNames(const std::string& source);

    struct Message {
        enum class Kind { NativeCall, ContextMenu, Title } kind = Kind::NativeCall;
        std::string function;                // NativeCall
        std::vector<std::string> arguments;  // NativeCall
        int x = 0, y = 0;                    // ContextMenu, in CSS pixels of the frame
        std::string title;                   // Title
        std::string frameUrl;
    };
    // A binding payload; nothing for anything that is not one of ours.
    static std::optional<Message> Parse(const std::string& payload);
};

}  // namespace lumeno::cef::chromium
