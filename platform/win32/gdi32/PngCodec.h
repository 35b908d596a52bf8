// Pictures as PNG bytes, for snapshots and for the engine's page frames.
//
// Thread: any; pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win32/gdi32/GdiObjects.h"

namespace lumeno::win32 {

// Pictures wider or higher than this are refused when decoding.
inline constexpr int kMaxPictureSide = 8192;

std::string EncodePng(const Bitmap& picture);
// The part of the picture inside `part` (which must lie inside it); empty for an empty part.
std::string EncodePng(const Bitmap& picture, const RECT& part);
// Nullopt for bytes that are not a PNG picture within the size bound; transparent pixels
// come out over black, as a 32-bit screen bitmap would hold them.
std::optional<Bitmap> DecodePng(std::string_view bytes);

}  // namespace lumeno::win32
