// Width and height of a rectangle as the window calls take them. The subtraction wraps
// as on Windows, so the default place {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0} gives the
// size CW_USEDEFAULT, "wherever the window manager puts it", without overflowing.
#pragma once

#include <cstdint>

#include "win32/WinTypes.h"

namespace lumeno::afx {

inline int RectWidth(const RECT& r) {
    return static_cast<int>(static_cast<std::uint32_t>(r.right) -
                            static_cast<std::uint32_t>(r.left));
}

inline int RectHeight(const RECT& r) {
    return static_cast<int>(static_cast<std::uint32_t>(r.bottom) -
                            static_cast<std::uint32_t>(r.top));
}

}  // namespace lumeno::afx
