/*
 * Scans an extension's source for `native function NAME(` as plain text, without parsing the
 * script, and collects the names in source order. A name declared twice is returned twice.
 */
#include "cef/V8Extension.h"

#include <string_view>

namespace lumeno::cef {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool IsNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'$';
}

}  // namespace

std::vector<std::u16string> V8Extension::NativeFunctions() const {
    constexpr std::u16string_view kNative = u"native";
    constexpr std::u16string_view kFunction = u"function";
    const std::u16string_view code = this->code.ToString16();
    std::vector<std::u16string> names;
    for (auto at = code.find(kNative); at != code.npos; at = code.find(kNative, at + 1)) {
        // The word must stand alone: in `alternative`, the match at index 5 follows an `r` and is
        // passed over.
        if (at > 0 && IsNameChar(code[at - 1])) continue;
        auto i = at + kNative.size();
        if (i >= code.size() || !IsBlank(code[i])) continue;
        while (i < code.size() && IsBlank(code[i])) ++i;
        // `i` may equal the source's length here; substr then gives an empty view, which fails the
        // comparison.
        if (code.substr(i, kFunction.size()) != kFunction) continue;
        i += kFunction.size();
        if (i >= code.size() || !IsBlank(code[i])) continue;
        while (i < code.size() && IsBlank(code[i])) ++i;
        const auto start = i;
        while (i < code.size() && IsNameChar(code[i])) ++i;
        // An anonymous `native function (` has no name to report.
        if (i == start) continue;
        const auto name = code.substr(start, i - start);
        while (i < code.size() && IsBlank(code[i])) ++i;
        if (i < code.size() && code[i] == u'(') names.emplace_back(name);
    }
    return names;
}

}  // namespace lumeno::cef
