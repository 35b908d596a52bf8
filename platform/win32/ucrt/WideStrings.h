// The C runtime's wide-string case conversion, as the program upper-cases names before it
// compares them.
//
// The program never changes the C runtime's locale, so it runs in the "C" locale, where
// only the letters a-z are converted; every other character stays as it is.
//
// Thread: pure function.
#pragma once

#include <cstddef>

#include "win32/WinTypes.h"
#include "win32/ucrt/SplitPath.h"

// Upper-cases the NUL-terminated `text` in place. Returns 0; EINVAL for a null `text`, a
// `size` of 0 or a text without a NUL within `size` characters (then `text` becomes empty
// when `size` allows it).
errno_t _wcsupr_s(WCHAR* text, std::size_t size);
