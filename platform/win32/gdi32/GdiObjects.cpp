#include "win32/gdi32/GdiObjects.h"

#include <algorithm>

namespace lumeno::win32 {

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

std::uintptr_t GdiObjects::Next() {
    next_ += 4;
    return next_;
}

HRGN GdiObjects::AddRegion(Region region) {
    const std::uintptr_t value = Next();
    objects_.emplace(value, std::move(region));
    return reinterpret_cast<HRGN>(value);
}

HBITMAP GdiObjects::AddBitmap(Bitmap bitmap) {
    const std::uintptr_t value = Next();
    objects_.emplace(value, std::move(bitmap));
    return reinterpret_cast<HBITMAP>(value);
}

Region* GdiObjects::FindRegion(HRGN handle) {
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == objects_.end() ? nullptr : std::get_if<Region>(&it->second);
}

Bitmap* GdiObjects::FindBitmap(HBITMAP handle) {
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == objects_.end() ? nullptr : std::get_if<Bitmap>(&it->second);
}

bool GdiObjects::Delete(HGDIOBJ handle) {
    return objects_.erase(reinterpret_cast<std::uintptr_t>(handle)) != 0;
}

}  // namespace lumeno::win32
