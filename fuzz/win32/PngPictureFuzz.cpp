// Page frames come from the engine's process as PNG bytes: any bytes decode to a picture
// within the size bound or to nothing, and a picture encodes and decodes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "win32/gdi32/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumeno::win32;
    const auto picture = DecodePng(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!picture) return 0;
    if (picture->width > kMaxPictureSide || picture->height > kMaxPictureSide ||
        picture->pixels.size() != static_cast<std::size_t>(picture->width) * picture->height) {
        __builtin_trap();
    }
    const auto again = DecodePng(EncodePng(*picture));
    if (!again || again->pixels != picture->pixels) __builtin_trap();
    return 0;
}
