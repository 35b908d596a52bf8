/*
 * Converts text between UTF-8 and UTF-16. Both readers of UTF-8 share Decode, which takes one
 * sequence at a time from DecodeOne and appends it as one or two UTF-16 units. They differ only on
 * ill-formed input: the lenient one puts in U+FFFD and goes on, the strict one gives no text. The
 * way back to UTF-8 is always lenient, with U+FFFD for a surrogate that has no partner.
 */
#include "win32/Utf8Convert.h"

namespace lumeno::win32 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The 20 bits left after the subtraction are split in two halves of ten: U+1F600 leaves
        // 0xF600, which gives the units D83D and DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Decodes the sequence starting at `pos`; returns its length, or 0 when the lead byte
// does not start a well-formed sequence.
std::size_t DecodeOne(std::string_view in, std::size_t pos, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t length;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is ill-formed; this check also keeps the loop
    // below inside the view.
    if (pos + length > in.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // `min` refuses overlong forms, such as C0 80 for U+0000, so each character has a single
    // accepted spelling. Surrogates are not characters and have no UTF-8 form.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Shared decoder: returns false at the first ill-formed byte when `strict`.
bool Decode(std::string_view in, bool strict, std::u16string& out) {
    // Enough for any input, since no byte yields more than one unit: four bytes make two units at
    // most.
    out.reserve(in.size());
    for (std::size_t pos = 0; pos < in.size();) {
        char32_t cp = 0;
        const std::size_t length = DecodeOne(in, pos, cp);
        if (length == 0) {
            if (strict) return false;
            out.push_back(kReplacement);
            // Skips one byte only, so a good character right after a bad byte is still found. A
            // four-byte sequence that lacks its last byte gives three U+FFFD.
            ++pos;
        } else {
            AppendCodePoint(out, cp);
            pos += length;
        }
    }
    return true;
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    Decode(utf8, false, out);
    return out;
}

std::optional<std::u16string> Utf16FromUtf8Strict(std::string_view utf8) {
    std::u16string out;
    if (!Decode(utf8, true, out)) return std::nullopt;
    return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            // The low half is used up here; without this step it would come round again as a lone
            // surrogate.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace lumeno::win32
