/*
 * Builds the file name in two steps: it escapes the UTF-8 bytes, then, if the result is too long
 * or the name holds surrogates, shortens it and appends a hash.
 */
#include "win32/kernel32/MutexName.h"

#include <algorithm>
#include <cstdint>

#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::win32 {
namespace {

constexpr std::size_t kLongest = 200;
constexpr std::size_t kKeptOfLong = 150;

bool IsPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// FNV-1a over the name's UTF-16 units, so that names differing only in unpaired
// surrogates (which UTF-8 turns into the same U+FFFD) still differ.
std::uint64_t Hash(std::u16string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char16_t unit : name) {
        for (int shift = 0; shift < 16; shift += 8) {
            hash ^= (unit >> shift) & 0xFF;
            hash *= 0x100000001b3ULL;
        }
    }
    return hash;
}

}  // namespace

std::string MutexFileName(std::u16string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : Utf8FromUtf16(name)) {
        if (IsPlain(c)) {
            escaped.push_back(static_cast<char>(c));
        } else {
            // A backslash (0x5C) becomes "%5C".
            escaped.push_back('%');
            escaped.push_back(kHex[c >> 4]);
            escaped.push_back(kHex[c & 0xF]);
        }
    }
    bool lossy = false;
    // Any surrogate unit sets this, paired or not.
    for (char16_t unit : name) lossy = lossy || (unit >= 0xD800 && unit <= 0xDFFF);
    if (escaped.size() <= kLongest && !lossy) return escaped;
    std::size_t kept = std::min(kKeptOfLong, escaped.size());
    // Do not cut inside a %XX.
    if (kept >= 1 && escaped[kept - 1] == '%') kept -= 1;
    // At most one of the two tests applies: with 150 kept, a '%' at index 149 cuts to 149 and one
    // at index 148 cuts to 148.
    if (kept >= 2 && escaped[kept - 2] == '%') kept -= 2;
    // '~' cannot appear in an escaped name, so a shortened name cannot equal a plain one. The
    // longest is 150 + 1 + 16 = 167 characters.
    std::string result = escaped.substr(0, kept) + "~";
    const std::uint64_t hash = Hash(name);
    for (int shift = 60; shift >= 0; shift -= 4) result.push_back(kHex[(hash >> shift) & 0xF]);
    return result;
}

}  // namespace lumeno::win32
