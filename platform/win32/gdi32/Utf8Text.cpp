/*
 * Converts UTF-16 to UTF-8 in one pass, building the bytes and the offset table side by side. Each
 * unit's offset is recorded before its bytes are appended, so an entry points at the start of its
 * character.
 */
#include "win32/gdi32/Utf8Text.h"

namespace lumeno::win32 {
namespace {

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

Utf8Text ToUtf8Text(std::u16string_view text) {
    Utf8Text out;
    out.startOf.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.startOf.push_back(static_cast<int>(out.bytes.size()));
        const char16_t c = text[i];
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            // The low surrogate gets the same offset as the high one, which keeps startOf at one
            // entry per unit, plus the end.
            out.startOf.push_back(static_cast<int>(out.bytes.size()));
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, appended as F0 9F 98 80.
            Append(out.bytes,
                   0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            Append(out.bytes, IsHigh(c) || IsLow(c) ? char32_t{0xFFFD} : char32_t{c});
        }
    }
    // Lets the end of the last unit be looked up like any other; empty text gives just {0}.
    out.startOf.push_back(static_cast<int>(out.bytes.size()));
    return out;
}

}  // namespace lumeno::win32
