// Where a device context's drawing lands: its surface's pixels, the context's offset in
// them and its drawing area (already cut to the surface), all in device coordinates of
// the context. Filling and plotting never reach outside the drawing area.
//
// Thread: callers hold the GdiLock.
#pragma once

#include <cstdint>
#include <optional>

#include "win32/gdi32/DeviceContext.h"
#include "win32/gdi32/GdiObjects.h"

namespace lumeno::win32 {

// COLORREF (0x00BBGGRR) to a pixel (0x00RRGGBB) and back.
std::uint32_t PixelOf(COLORREF color);
COLORREF ColorOf(std::uint32_t pixel);

struct PixelTarget {
    Bitmap* bitmap = nullptr;
    POINT offset{};
    RectList area;

    void Fill(const RECT& device, std::uint32_t pixel);
    void Plot(int x, int y, std::uint32_t pixel);
};

// Null when the context draws nowhere (no surface, or the surface is gone). Taking the
// target counts as a drawing on the surface (Bitmap::drawings).
std::optional<PixelTarget> PixelTargetOf(const DeviceContext& dc);

}  // namespace lumeno::win32
