/*
 * NamesEqual and NameOrder compare through the same FoldCase, which keeps equality and sort order
 * in agreement.
 */
#include "win32/base/NameCompare.h"

#include <algorithm>

namespace lumeno::win32 {

char16_t FoldCase(char16_t c) { return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c; }

bool NamesEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

bool NameOrder::operator()(std::u16string_view a, std::u16string_view b) const {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t x = FoldCase(a[i]);
        const char16_t y = FoldCase(b[i]);
        // Folding to upper case decides where other characters fall: '_' (0x5F) sorts after every
        // letter.
        if (x != y) return x < y;
    }
    // With an equal beginning the shorter name comes first: "Run" before "RunOnce".
    return a.size() < b.size();
}

}  // namespace lumeno::win32
