/*
 * Wraps the Windows conversion calls in string types. Each conversion makes two calls with the
 * same input and flags: the first, with destination size 0, only counts, and the second fills a
 * string of exactly that size.
 */
#include "win32/kernel32/Utf8Convert.h"

#include <climits>

#include "win32/kernel32/TextConversion.h"

namespace lumeno::win32 {
namespace {

// The Windows calls count in int; boundary texts (names, argv, small files) stay far below.
int Count(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

std::optional<std::u16string> Decode(std::string_view utf8, DWORD flags) {
    // The Windows call fails on a source count of 0, which would make empty text look ill-formed.
    if (utf8.empty()) return std::u16string();
    const int n = Count(utf8.size());
    const int needed = MultiByteToWideChar(CP_UTF8, flags, utf8.data(), n, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::u16string out(static_cast<size_t>(needed), u'\0');
    MultiByteToWideChar(CP_UTF8, flags, utf8.data(), n, out.data(), needed);
    return out;
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view utf8) { return Decode(utf8, 0).value_or(u""); }

std::optional<std::u16string> Utf16FromUtf8Strict(std::string_view utf8) {
    return Decode(utf8, MB_ERR_INVALID_CHARS);
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    if (utf16.empty()) return {};
    const int n = Count(utf16.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), n, nullptr, 0, nullptr, nullptr);
    // The source count is explicit, so no terminating NUL is counted: one U+00E9 gives a string of
    // size 2.
    std::string out(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), n, out.data(), needed, nullptr, nullptr);
    return out;
}

}  // namespace lumeno::win32
