/*
 * Creates rectangle regions in the shared object table and queries them by handle. The GdiLock is
 * held from the lookup to the last use of the region it found.
 */
#include "win32/gdi32/Regions.h"

#include <algorithm>

#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"

using namespace lumeno::win32;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    GdiLock lock;
    Region region;
    // Corners may come in any order: (10, 20, 0, 5) is stored as (0, 5, 10, 20). Equal edges still
    // produce a region, but one without rectangles, which GetRgnBox reports as NULLREGION.
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
           std::max(top, bottom)};
    if (r.right > r.left && r.bottom > r.top) region.rects.push_back(r);
    return GdiObjects::Instance().AddRegion(std::move(region));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (rect == nullptr) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int GetRgnBox(HRGN region, LPRECT rect) {
    GdiLock lock;
    Region* r = GdiObjects::Instance().FindRegion(region);
    if (r == nullptr || rect == nullptr) return ERROR_REGION;
    *rect = r->Bounds();
    if (r->rects.empty()) return NULLREGION;
    return r->rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    GdiLock lock;
    Region* r = GdiObjects::Instance().FindRegion(region);
    return r != nullptr && r->Contains({x, y}) ? TRUE : FALSE;
}
