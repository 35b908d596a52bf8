/*
 * Keeps GDI objects of different kinds in one table keyed by handle value, and answers point and
 * bounds questions for regions. The Add methods store an object and return its key as a typed
 * handle; the Find methods give null for an unknown handle or one of another kind. The table is
 * never freed, so handles work during exit.
 */
#include "win32/gdi32/GdiObjects.h"

#include <algorithm>

namespace lumeno::win32 {

// Right and bottom edges are outside, so rectangles that share an edge do not both contain a point
// on it.
bool Region::Contains(POINT p) const {
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& r) {
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    });
}

RECT Region::Bounds() const {
    if (rects.empty()) return {};
    RECT b = rects.front();
    for (const RECT& r : rects) {
        b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
             std::max(b.bottom, r.bottom)};
    }
    return b;
}

GdiObjects& GdiObjects::Instance() {
    static GdiObjects* objects = new GdiObjects;
    return *objects;
}

// Keys step by 4 from 0x0400, so the first handle is 0x0404. The counter never goes back, so the
// handle of a deleted object does not come to name a newer one.
std::uintptr_t GdiObjects::Add(Object object) {
    next_ += 4;
    objects_.emplace(next_, std::move(object));
    return next_;
}

HRGN GdiObjects::AddRegion(Region region) { return reinterpret_cast<HRGN>(Add(std::move(region))); }
HBITMAP GdiObjects::AddBitmap(Bitmap bitmap) {
    return reinterpret_cast<HBITMAP>(Add(std::move(bitmap)));
}
HBRUSH GdiObjects::AddBrush(Brush brush) { return reinterpret_cast<HBRUSH>(Add(brush)); }
HPEN GdiObjects::AddPen(Pen pen) { return reinterpret_cast<HPEN>(Add(pen)); }
HFONT GdiObjects::AddFont(Font font) { return reinterpret_cast<HFONT>(Add(font)); }
HDC GdiObjects::AddDC(DeviceContext dc) { return reinterpret_cast<HDC>(Add(std::move(dc))); }

Region* GdiObjects::FindRegion(HRGN handle) { return Find<Region>(handle); }
Bitmap* GdiObjects::FindBitmap(HBITMAP handle) { return Find<Bitmap>(handle); }
Brush* GdiObjects::FindBrush(HBRUSH handle) { return Find<Brush>(handle); }
Pen* GdiObjects::FindPen(HPEN handle) { return Find<Pen>(handle); }
Font* GdiObjects::FindFont(HFONT handle) { return Find<Font>(handle); }
DeviceContext* GdiObjects::FindDC(HDC handle) { return Find<DeviceContext>(handle); }

bool GdiObjects::Exists(HGDIOBJ handle) const { return objects_.count(Value(handle)) != 0; }

bool GdiObjects::Delete(HGDIOBJ handle) {
    // Tested before erasing: a stock object reports success and stays in the table.
    if (IsStock(handle)) return true;
    return objects_.erase(Value(handle)) != 0;
}

}  // namespace lumeno::win32
