// Takes a picture from one process of a desktop session: its whole PNG when that fits one
// protocol frame, else part by part (tiles of kTileSide × kTileSide pixels, whose PNG fits
// a frame whatever the pixels), put together again.
//
// Thread: one user at a time (a blocking client; every wait bounded).
#pragma once

#include <chrono>
#include <string>
#include <variant>

#include "win32/gdi32/GdiObjects.h"
#include "win32/session/DesktopRequests.h"

namespace lumeno::win32 {

class DesktopClient;

inline constexpr int kTileSide = 256;

// The picture, or what went wrong ("no such top-level window", "no answer …").
using PictureOrError = std::variant<Bitmap, std::string>;

PictureOrError FetchPicture(const std::string& folder, unsigned slot, std::uint32_t hwnd,
                            SnapshotKind what, std::chrono::milliseconds timeout);
// The same over a client already connected to the process.
PictureOrError FetchPicture(DesktopClient& client, std::uint32_t hwnd, SnapshotKind what,
                            std::chrono::milliseconds timeout);

}  // namespace lumeno::win32
