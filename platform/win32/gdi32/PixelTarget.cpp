/*
 * Turns a device context into a clipped view of its bitmap and writes pixels through it.
 * PixelTargetOf cuts the context's drawing area to the bitmap's bounds, and Fill and Plot depend
 * on that cut: they test against the area and then index the pixels with no further bounds check.
 */
#include "win32/gdi32/PixelTarget.h"

#include <algorithm>

namespace lumeno::win32 {

std::uint32_t PixelOf(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

COLORREF ColorOf(std::uint32_t p) {
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

void PixelTarget::Fill(const RECT& device, std::uint32_t pixel) {
    for (const RECT& part : Intersect(area, device)) {
        for (LONG y = part.top; y < part.bottom; ++y) {
            std::uint32_t* row =
                &bitmap->pixels[static_cast<std::size_t>(y + offset.y) * bitmap->width +
                                (part.left + offset.x)];
            std::fill(row, row + (part.right - part.left), pixel);
        }
    }
}

void PixelTarget::Plot(int x, int y, std::uint32_t pixel) {
    if (!Contains(area, x, y)) return;
    bitmap->pixels[static_cast<std::size_t>(y + offset.y) * bitmap->width + (x + offset.x)] = pixel;
}

std::optional<PixelTarget> PixelTargetOf(const DeviceContext& dc) {
    Bitmap* bitmap = GdiObjects::Instance().FindBitmap(dc.surface);
    if (bitmap == nullptr) return std::nullopt;
    ++bitmap->drawings;
    // The bitmap's bounds in the context's device coordinates: a 100 by 50 bitmap with offset (10,
    // 5) gives (-10, -5, 90, 45), so adding the offset back yields columns 0 to 99.
    const RECT inside{-dc.offset.x, -dc.offset.y, bitmap->width - dc.offset.x,
                      bitmap->height - dc.offset.y};
    return PixelTarget{bitmap, dc.offset, Intersect(dc.DrawArea(), inside)};
}

}  // namespace lumeno::win32
