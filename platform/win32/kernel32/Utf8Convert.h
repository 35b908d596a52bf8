// UTF-8 <-> UTF-16 at the layer's Linux boundaries (file names, file contents, argv).
// The layer's ANSI code page is UTF-8, so these are also its ANSI conversions.
//
// Thread: pure functions, callable from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeno::win32 {

// Decodes UTF-8 as MultiByteToWideChar does: each maximal ill-formed subsequence (stray
// continuation bytes, overlong forms, encoded surrogates, values above U+10FFFF,
// sequences cut short) becomes one U+FFFD, so any bytes give a defined text.
std::u16string Utf16FromUtf8(std::string_view utf8);

// Decodes well-formed UTF-8 only; nullopt when any byte is not.
std::optional<std::u16string> Utf16FromUtf8Strict(std::string_view utf8);

// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view utf16);

}  // namespace lumeno::win32
