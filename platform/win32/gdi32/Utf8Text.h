// UTF-16 to UTF-8 for the host libraries, with where each UTF-16 unit's text starts in
// the bytes (lone surrogates become U+FFFD).
//
// Thread: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumeno::win32 {

struct Utf8Text {
    std::string bytes;
    std::vector<int> startOf;  // byte offset of each UTF-16 unit, then the total length
};

Utf8Text ToUtf8Text(std::u16string_view text);

}  // namespace lumeno::win32
