/*
 * Creates and deletes device contexts, swaps the objects in their slots and answers questions
 * about them. The entry points take the GdiLock and look handles up in the GdiObjects table, so an
 * unknown handle ends in a null, zero or FALSE result. Memory contexts draw into a bitmap selected
 * by SelectObject, while contexts from CreateSurfaceDC keep the surface, offset and visible
 * rectangles they were given. The list of memory contexts and the screen size are shared state
 * under the same lock; CreateCompatibleDC and DeleteDC keep the list in step with the table.
 */
#include "win32/gdi32/DeviceContexts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/gdi32/Regions.h"
#include "win32/gdi32/StockObjects.h"
#include "win32/gdi32/SurfaceContexts.h"

using namespace lumeno::win32;

namespace {

// Every memory context that exists (CreateCompatibleDC), oldest first.
std::vector<HDC>& AllMemoryContexts() {
    // Allocated once and never freed, so the list can still be used while other statics are being
    // destroyed at exit.
    static auto* contexts = new std::vector<HDC>;
    return *contexts;
}

// The size reported until SetScreenSize is called; read and written under the GdiLock.
int screenWidth = 1920;
int screenHeight = 1080;

// Sets the three drawing objects only; the caller still has to give the context a surface and a
// visible area.
DeviceContext FreshContext() {
    DeviceContext dc;
    dc.brush = static_cast<HBRUSH>(StockObject(WHITE_BRUSH));
    dc.pen = static_cast<HPEN>(StockObject(BLACK_PEN));
    dc.font = static_cast<HFONT>(StockObject(SYSTEM_FONT));
    return dc;
}

// Searches the other memory contexts for the bitmap. `except` is the context being selected into,
// so selecting a bitmap again where it already is succeeds.
bool SelectedElsewhere(HBITMAP bitmap, HDC except) {
    // A bitmap belongs to one memory context at a time; the default bitmap is shared.
    if (bitmap == DefaultBitmap()) return false;
    for (HDC dc : AllMemoryContexts()) {
        if (dc == except) continue;
        const DeviceContext* other = GdiObjects::Instance().FindDC(dc);
        if (other != nullptr && other->bitmap == bitmap) return true;
    }
    return false;
}

// The checks come before the first change, so a refused bitmap leaves the context as it was. The
// previous handle goes back to the caller, who can select it again to release this bitmap for
// another context.
HGDIOBJ SelectBitmap(HDC hdc, DeviceContext& dc, HBITMAP bitmap) {
    const Bitmap* picture = GdiObjects::Instance().FindBitmap(bitmap);
    if (!dc.memory || picture == nullptr || SelectedElsewhere(bitmap, hdc)) return nullptr;
    HBITMAP previous = dc.bitmap;
    // The two fields must change together: `bitmap` is what GetCurrentObject and SelectedElsewhere
    // look at, `surface` is the picture the context is attached to.
    dc.bitmap = dc.surface = bitmap;
    // The visible area follows the new picture's size, so a 640 × 480 bitmap gives {0, 0, 640,
    // 480}. The clip region set for the former bitmap is dropped with it.
    dc.visible = {RECT{0, 0, picture->width, picture->height}};
    dc.hasClip = false;
    dc.clip.clear();
    return previous;
}

// Stores a normalised copy, so the region may be changed or deleted afterwards. The rectangles are
// taken as device units, without the mapping that ExcludeClipRect and IntersectClipRect apply.
int SelectClipRegion(DeviceContext& dc, const Region& region) {
    // Set even when the region is empty: an empty clip region is a different state from having
    // none, which stands for no limit.
    dc.hasClip = true;
    dc.clip = Normalize(region.rects);
    if (dc.clip.empty()) return NULLREGION;
    return dc.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

namespace lumeno::win32 {

// Negative sizes become 0 and give a picture without pixels. The caller owns the handle.
HBITMAP CreateSurface(int width, int height, COLORREF fill) {
    GdiLock lock;
    Bitmap surface{std::max(width, 0), std::max(height, 0), {}};
    // The cast widens the product before it is formed: 50000 × 50000 is 2.5 billion, more than an
    // int holds.
    surface.pixels.assign(static_cast<std::size_t>(surface.width) * surface.height, PixelOf(fill));
    return GdiObjects::Instance().AddBitmap(std::move(surface));
}

// Replaces the picture behind the same handle, so contexts attached to it need no new surface. The
// top left part common to both sizes is kept and the rest is filled: going from 100 × 50 to 80 ×
// 60 copies 50 rows of 80 pixels and leaves 10 rows of `fill` below. An unknown handle or an
// unchanged size does nothing.
void ResizeSurface(HBITMAP handle, int width, int height, COLORREF fill) {
    GdiLock lock;
    Bitmap* surface = GdiObjects::Instance().FindBitmap(handle);
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (surface == nullptr || (surface->width == width && surface->height == height)) return;
    Bitmap resized{width, height, {}};
    resized.pixels.assign(static_cast<std::size_t>(width) * height, PixelOf(fill));
    for (int y = 0; y < std::min(height, surface->height); ++y) {
        // Rows are copied one at a time because their starts differ between the sizes: in that
        // example row 2 begins at pixel 160 in the new picture and at 200 in the old.
        std::memcpy(&resized.pixels[static_cast<std::size_t>(y) * width],
                    &surface->pixels[static_cast<std::size_t>(y) * surface->width],
                    static_cast<std::size_t>(std::min(width, surface->width)) * 4);
    }
    *surface = std::move(resized);
}

// The context is not entered in the list of memory contexts, so it takes no part in the rule of
// one context per bitmap. It holds the surface by handle and does not own it.
HDC CreateSurfaceDC(HBITMAP surface, POINT offset, RectList visible, HWND window) {
    GdiLock lock;
    DeviceContext dc = FreshContext();
    dc.surface = surface;
    dc.offset = offset;
    dc.visible = std::move(visible);
    dc.window = window;
    return GdiObjects::Instance().AddDC(std::move(dc));
}

// Null means either an unknown handle or a context made without a window.
HWND WindowOfDC(HDC hdc) {
    GdiLock lock;
    const DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    return dc != nullptr ? dc->window : nullptr;
}

void SetScreenSize(int width, int height) {
    GdiLock lock;
    screenWidth = width;
    screenHeight = height;
}

}  // namespace lumeno::win32

HGDIOBJ GetStockObject(int index) {
    GdiLock lock;
    return StockObject(index);
}

// The argument is ignored, so null, a window's context or an unknown handle give the same result.
HDC CreateCompatibleDC(HDC) {
    GdiLock lock;
    DeviceContext dc = FreshContext();
    dc.memory = true;
    dc.bitmap = dc.surface = DefaultBitmap();
    // Matches the 1 × 1 default bitmap; SelectBitmap widens it when a real bitmap comes in.
    dc.visible = {RECT{0, 0, 1, 1}};
    HDC handle = GdiObjects::Instance().AddDC(std::move(dc));
    // Without this entry SelectedElsewhere would miss the bitmap held by this context.
    AllMemoryContexts().push_back(handle);
    return handle;
}

BOOL DeleteDC(HDC hdc) {
    GdiLock lock;
    // Checked first so that the handle of a brush or bitmap passed here by mistake is not deleted.
    if (GdiObjects::Instance().FindDC(hdc) == nullptr) return FALSE;
    // Leaving the list frees the selected bitmap for other contexts; the bitmap itself is not
    // deleted.
    std::erase(AllMemoryContexts(), hdc);
    return GdiObjects::Instance().Delete(hdc) ? TRUE : FALSE;
}

// Finds the object's kind by asking the table for one kind after another. A handle names one
// object of one kind, so at most one branch applies.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    GdiLock lock;
    GdiObjects& objects = GdiObjects::Instance();
    DeviceContext* dc = objects.FindDC(hdc);
    if (dc == nullptr || object == nullptr) return nullptr;
    auto swap = [](auto& slot, HGDIOBJ value) {
        HGDIOBJ previous = slot;
        slot = static_cast<std::remove_reference_t<decltype(slot)>>(value);
        return previous;
    };
    if (objects.FindBrush(static_cast<HBRUSH>(object))) return swap(dc->brush, object);
    if (objects.FindPen(static_cast<HPEN>(object))) return swap(dc->pen, object);
    if (objects.FindFont(static_cast<HFONT>(object))) return swap(dc->font, object);
    if (objects.FindBitmap(static_cast<HBITMAP>(object))) {
        return SelectBitmap(hdc, *dc, static_cast<HBITMAP>(object));
    }
    if (const Region* region = objects.FindRegion(static_cast<HRGN>(object))) {
        // This result is a number in the shape of a handle, so it must not be selected back or
        // deleted.
        return reinterpret_cast<HGDIOBJ>(
            static_cast<std::uintptr_t>(SelectClipRegion(*dc, *region)));
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    GdiLock lock;
    const DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    if (dc == nullptr) return nullptr;
    switch (type) {
        case OBJ_PEN:
            return dc->pen;
        case OBJ_BRUSH:
            return dc->brush;
        case OBJ_FONT:
            return dc->font;
        case OBJ_BITMAP:
            // Contexts on a surface report no bitmap, which keeps their surface handle from
            // callers.
            return dc->memory ? dc->bitmap : nullptr;
        default:
            return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiLock lock;
    // Contexts have to go through DeleteDC, which also takes them off the list of memory contexts.
    if (GdiObjects::Instance().FindDC(static_cast<HDC>(object)) != nullptr) return FALSE;
    return GdiObjects::Instance().Delete(object) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC hdc, int index) {
    GdiLock lock;
    if (GdiObjects::Instance().FindDC(hdc) == nullptr) return 0;
    switch (index) {
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
            return screenWidth;
        case VERTRES:
            return screenHeight;
        case HORZSIZE:
            // 254 / 960 is 25.4 mm per inch over 96 pixels, kept in integers: 1920 pixels give 508
            // mm, and 1080 give 285 after rounding down.
            return screenWidth * 254 / 960;  // millimetres at 96 pixels per inch
        case VERTSIZE:
            return screenHeight * 254 / 960;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return 0;
    }
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    GdiLock lock;
    GdiObjects& objects = GdiObjects::Instance();
    if (const Bitmap* b = objects.FindBitmap(static_cast<HBITMAP>(object))) {
        // The size query comes before the check of `size`, so callers may pass 0 with a null
        // buffer.
        if (buffer == nullptr) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        // The default bitmap is presented as monochrome, one bit per pixel, with a row of 2 bytes
        // because BITMAP rows are padded to 16 bits. Other bitmaps have 4 bytes per pixel, so a
        // width of 100 gives 400. The null last field means the pixels cannot be reached this way.
        const bool mono = object == DefaultBitmap();
        BITMAP info{0,         b->width,
                    b->height, mono ? 2 : b->width * 4,
                    1,         static_cast<WORD>(mono ? 1 : 32),
                    nullptr};
        std::memcpy(buffer, &info, sizeof(info));
        return sizeof(BITMAP);
    }
    if (const Font* f = objects.FindFont(static_cast<HFONT>(object))) {
        if (buffer == nullptr) return sizeof(LOGFONTW);
        if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
        std::memcpy(buffer, &f->logFont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    return 0;
}
