/*
 * Converts points, rectangles and lengths between logical and device units, and works out where a
 * context may draw. All conversions go through Scale, by the ratio of the viewport and window
 * extents.
 */
#include "win32/gdi32/DeviceContext.h"

#include <algorithm>
#include <cmath>

namespace lumeno::win32 {
namespace {

// Computed in double so that the product cannot overflow a LONG; halves round away from zero (5 *
// 1 / 2 gives 3). A zero denominator leaves the value unscaled.
LONG Scale(LONG value, LONG numerator, LONG denominator) {
    if (denominator == 0) return value;
    return static_cast<LONG>(
        std::lround(static_cast<double>(value) * numerator / static_cast<double>(denominator)));
}

// An extent of negative sign mirrors its axis and swaps the corners; this puts them back in order.
RECT Ordered(POINT a, POINT b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

RectList DeviceContext::DrawArea() const { return hasClip ? Intersect(visible, clip) : visible; }

POINT DeviceContext::ToDevice(POINT p) const {
    // The window origin comes off before scaling and the viewport origin goes on after: x 30 with
    // origins 10 and 5 and extents 2 to 1 gives 20 * 2 + 5 = 45.
    return {Scale(p.x - windowOrg.x, viewportExt.cx, windowExt.cx) + viewportOrg.x,
            Scale(p.y - windowOrg.y, viewportExt.cy, windowExt.cy) + viewportOrg.y};
}

POINT DeviceContext::ToLogical(POINT p) const {
    // The inverse, but rounded, so a point need not survive the round trip exactly.
    return {Scale(p.x - viewportOrg.x, windowExt.cx, viewportExt.cx) + windowOrg.x,
            Scale(p.y - viewportOrg.y, windowExt.cy, viewportExt.cy) + windowOrg.y};
}

RECT DeviceContext::ToDeviceRect(const RECT& r) const {
    return Ordered(ToDevice(POINT{r.left, r.top}), ToDevice(POINT{r.right, r.bottom}));
}

RECT DeviceContext::ToLogicalRect(const RECT& r) const {
    return Ordered(ToLogical(POINT{r.left, r.top}), ToLogical(POINT{r.right, r.bottom}));
}

int DeviceContext::ToDeviceX(int length) const {
    // Lengths ignore the origins, and stay positive on a mirrored axis.
    return std::abs(Scale(length, viewportExt.cx, windowExt.cx));
}

int DeviceContext::ToDeviceY(int length) const {
    return std::abs(Scale(length, viewportExt.cy, windowExt.cy));
}

}  // namespace lumeno::win32
