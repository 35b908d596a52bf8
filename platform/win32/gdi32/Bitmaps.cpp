/*
 * Creates bitmaps in the shared GDI objects and copies pixels between the surfaces of two
 * contexts, under the GdiLock. BitBlt converts both ends to device units, clips the destination to
 * what may be drawn and to what the source has, and copies row by row.
 */
#include "win32/gdi32/Bitmaps.h"

#include <algorithm>

#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/PixelTarget.h"

using namespace lumeno::win32;

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    // Zero is allowed and gives a bitmap without pixels.
    if (width < 0 || height < 0) return nullptr;
    GdiLock lock;
    Bitmap bitmap{width, height, {}};
    // Widened before multiplying: 50000 by 50000 would overflow an int.
    bitmap.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    return GdiObjects::Instance().AddBitmap(std::move(bitmap));
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    if (rop != SRCCOPY) return FALSE;
    GdiLock lock;
    GdiObjects& objects = GdiObjects::Instance();
    const DeviceContext* to = objects.FindDC(destination);
    const DeviceContext* from = objects.FindDC(source);
    if (to == nullptr || from == nullptr) return FALSE;
    std::optional<PixelTarget> target = PixelTargetOf(*to);
    const Bitmap* picture = objects.FindBitmap(from->surface);
    if (!target || picture == nullptr) return FALSE;
    // The size follows the destination's mapping alone; of the source only the origin is
    // converted, so nothing is stretched.
    const RECT area = to->ToDeviceRect(RECT{x, y, x + width, y + height});
    const POINT origin = from->ToDevice(POINT{sourceX, sourceY});
    // The source's device point of each destination pixel; a copy first, so that a context
    // copying onto its own surface reads what was there before.
    Bitmap copy;
    if (from->surface == to->surface) copy = *picture;
    const Bitmap& pixels = from->surface == to->surface ? copy : *picture;
    // Added to a destination coordinate, the shift gives the source pixel: with origin 5, offset 0
    // and area.left 20 it is -15, so column 20 reads column 5.
    const int shiftX = origin.x + from->offset.x - area.left;
    const int shiftY = origin.y + from->offset.y - area.top;
    // The source's bounds in destination coordinates: with shift -15 and width 100, columns 15 to
    // 115. Clipping to them keeps every read inside the bitmap.
    const RECT inSource{-shiftX, -shiftY, pixels.width - shiftX, pixels.height - shiftY};
    for (const RECT& part : Intersect(target->area, IntersectRects(area, inSource))) {
        for (LONG row = part.top; row < part.bottom; ++row) {
            const std::uint32_t* in =
                &pixels.pixels[static_cast<std::size_t>(row + shiftY) * pixels.width + part.left +
                               shiftX];
            std::uint32_t* out =
                &target->bitmap->pixels[static_cast<std::size_t>(row + target->offset.y) *
                                            target->bitmap->width +
                                        part.left + target->offset.x];
            std::copy(in, in + (part.right - part.left), out);
        }
    }
    // Also when clipping left nothing to copy.
    return TRUE;
}
