/*
 * Folds a wide string's case in place, looking for the NUL first so that an unterminated text is
 * emptied, not converted.
 */
#include "win32/ucrt/WideStrings.h"

#include "win32/base/NameCompare.h"

errno_t _wcsupr_s(WCHAR* text, std::size_t size) {
    if (text == nullptr || size == 0) return EINVAL;
    std::size_t length = 0;
    while (length < size && text[length] != u'\0') ++length;
    if (length == size) {
        text[0] = u'\0';
        return EINVAL;
    }
    for (std::size_t i = 0; i < length; ++i) text[i] = lumeno::win32::FoldCase(text[i]);
    return 0;
}
