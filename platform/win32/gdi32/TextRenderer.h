// DrawTextW's layout and drawing on pango (see Text.h for the flags' meaning).
//
// Thread: callers hold the GdiLock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "win32/gdi32/PixelTarget.h"
#include "win32/gdi32/TextTypes.h"

namespace lumeno::win32 {

struct TextStyle {
    LOGFONTW font{};
    int pixelHeight = 12;  // character height in device pixels
    std::uint32_t color = 0;
    std::optional<std::uint32_t> background;  // filled behind the text (OPAQUE mode)
};

// Lays out `text` in `rect` (device units) and draws it into `target` (null: measure
// only). With DT_CALCRECT nothing is drawn and `rect` gets the text's extent. Returns the
// text's height in device units (DT_VCENTER/DT_BOTTOM: the offset of its bottom).
int RenderText(PixelTarget* target, std::u16string_view text, const TextStyle& style, RECT& rect,
               UINT format);

// The pixel height of a logical font's characters, from its LOGFONT height in device
// units (negative: character height, positive: cell height, 0: the default).
int CharacterHeight(int deviceHeight);

}  // namespace lumeno::win32
