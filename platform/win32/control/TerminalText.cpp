/*
 * Turns UTF-16 into quoted UTF-8 in one pass: surrogate pairs are joined first, then each code
 * point is written plainly, after a backslash, or as a hexadecimal escape.
 */
#include "win32/control/TerminalText.h"

#include <glib.h>

#include <cstdio>

namespace lumeno::win32 {
namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool Invisible(char32_t c) {
    const GUnicodeType type = g_unichar_type(static_cast<gunichar>(c));
    return type == G_UNICODE_CONTROL || type == G_UNICODE_FORMAT || type == G_UNICODE_SURROGATE ||
           type == G_UNICODE_LINE_SEPARATOR || type == G_UNICODE_PARAGRAPH_SEPARATOR;
}

void AppendUtf8(std::string& out, char32_t c) {
    char bytes[6];
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), bytes)));
}

}  // namespace

std::string TerminalText::Quoted(std::u16string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
            // Joins a pair and steps over its second half: D83D DE00 gives 10000 + F400 + 200 =
            // 1F600. An unpaired half keeps its value and is escaped as a surrogate below.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (Invisible(c)) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(c));
            out += escape;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out + "\"";
}

}  // namespace lumeno::win32
