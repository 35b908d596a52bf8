// The comparison of names that Windows makes without regard to case: profile section
// and key names, registry key and value names.
//
// Only the letters A-Z and a-z are folded; every other character compares exactly.
// This covers every name the system uses (Latin letters, digits, Hangul, which has no
// case).
//
// Thread: pure functions, callable from any thread.
#pragma once

#include <string_view>

namespace lumeno::win32 {

char16_t FoldCase(char16_t c);
bool NamesEqual(std::u16string_view a, std::u16string_view b);

// The order of names under that comparison (names NamesEqual calls equal are equivalent),
// for sorted containers; transparent, so a lookup by string_view needs no copy.
struct NameOrder {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};

}  // namespace lumeno::win32
