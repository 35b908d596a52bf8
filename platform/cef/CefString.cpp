/*
 * Converts text between UTF-8 and UTF-16, one code point at a time. The constructors taking char
 * text go through FromUtf8, which alternates DecodeUtf8 and AppendUtf16 until the input is used
 * up. ToString goes the other way, joining surrogate pairs before AppendUtf8 writes them.
 */
#include "cef/CefString.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the sequence at `at`, moving `at` past it; a malformed sequence (stray or
// missing continuation bytes, overlong forms, surrogates, values above U+10FFFF) yields
// U+FFFD and moves past its first byte only, so decoding picks up again at once.
char32_t DecodeUtf8(std::string_view in, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(in[at]);
    int extra;
    char32_t value;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        ++at;
        return kReplacement;
    }
    // The last byte needed is at + extra. With two bytes left of a three-byte sequence at the end
    // (at 0, extra 2, size 2), 2 >= 2 stops the loop below from reading past the text.
    if (at + extra >= in.size()) {
        ++at;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto byte = static_cast<unsigned char>(in[at + i]);
        if (!IsContinuation(byte)) {
            ++at;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3F);
    }
    // The smallest value that needs each number of continuation bytes, indexed by `extra`; entry 0
    // only fills the place, since single bytes returned above. C0 80 decodes to 0, below 0x80, and
    // so is refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += extra + 1;
    return value;
}

void AppendUtf16(std::u16string& out, char32_t value) {
    if (value < 0x10000) {
        out.push_back(static_cast<char16_t>(value));
        return;
    }
    // Splits the 20 bits left after the subtraction into two halves of ten: 0x1F600 becomes
    // 0xF600, which gives 0xD83D and 0xDE00.
    value -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (value >> 18)));
        out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

std::u16string FromUtf8(std::string_view in) {
    std::u16string out;
    // Enough for any input: a byte yields at most one unit, and a four-byte sequence yields two.
    out.reserve(in.size());
    for (std::size_t at = 0; at < in.size();) AppendUtf16(out, DecodeUtf8(in, at));
    return out;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

CefString::CefString(const char16_t* text) : text_(text ? text : u"") {}

CefString::CefString(std::u16string text) : text_(std::move(text)) {}

CefString::CefString(const char* utf8) : text_(FromUtf8(utf8 ? utf8 : "")) {}

CefString::CefString(const std::string& utf8) : text_(FromUtf8(utf8)) {}

std::string CefString::ToString() const {
    std::string out;
    out.reserve(text_.size());
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const char16_t c = text_[i];
        if (IsHighSurrogate(c) && i + 1 < text_.size() && IsLowSurrogate(text_[i + 1])) {
            // The reverse of the split in AppendUtf16: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text_[i + 1] - 0xDC00));
            // The low half is already written; without this step it would come round again as a
            // lone surrogate.
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            // Half a pair on its own is no character and has no valid UTF-8 form.
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}
