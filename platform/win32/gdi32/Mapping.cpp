/*
 * Sets and reads how a context's logical coordinates map to device pixels, and converts points
 * both ways. The state is the mode, two origins and two extents in the DeviceContext, whose own
 * methods do the arithmetic. Changes to the mode or extents pass through KeepIsotropic, so equal
 * scales are restored before the call returns.
 */
#include "win32/gdi32/Mapping.h"

#include <cstdlib>

#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"

using namespace lumeno::win32;

namespace {

// The modes in which callers may set extents; in MM_TEXT they stay at 1.
bool Scalable(const DeviceContext& dc) {
    return dc.mapMode == MM_ISOTROPIC || dc.mapMode == MM_ANISOTROPIC;
}

// MM_ISOTROPIC: one logical unit is as long along x as along y; the viewport extent of the
// axis that would stretch more is shrunk, its sign kept.
void KeepIsotropic(DeviceContext& dc) {
    if (dc.mapMode != MM_ISOTROPIC) return;
    // The window extents are divisors here, which is why the setters refuse zero. Signs are
    // dropped because a negative extent only flips the axis.
    const double xScale = std::abs(static_cast<double>(dc.viewportExt.cx) / dc.windowExt.cx);
    const double yScale = std::abs(static_cast<double>(dc.viewportExt.cy) / dc.windowExt.cy);
    if (xScale > yScale) {
        // With a window of 100 × 100 and a viewport of 300 × -200 the scales are 3 and 2, so cx
        // becomes 100 × 2 = 200 and the viewport ends as 200 × -200.
        const LONG cx = static_cast<LONG>(std::abs(dc.windowExt.cx) * yScale);
        dc.viewportExt.cx = dc.viewportExt.cx < 0 ? -cx : cx;
    } else if (yScale > xScale) {
        const LONG cy = static_cast<LONG>(std::abs(dc.windowExt.cy) * xScale);
        dc.viewportExt.cy = dc.viewportExt.cy < 0 ? -cy : cy;
    }
}

template <typename Change>
BOOL WithDC(HDC hdc, Change change) {
    GdiLock lock;
    DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    if (dc == nullptr) return FALSE;
    return change(*dc) ? TRUE : FALSE;
}

}  // namespace

// Returns the former mode, or 0 for an unknown context or an unsupported mode, with nothing
// changed.
int SetMapMode(HDC hdc, int mode) {
    GdiLock lock;
    DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    if (dc == nullptr || (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)) {
        return 0;
    }
    const int previous = dc->mapMode;
    dc->mapMode = mode;
    if (mode == MM_TEXT) dc->windowExt = dc->viewportExt = {1, 1};
    // Extents left over from MM_ANISOTROPIC may be unequal in scale and have to be corrected on
    // entering MM_ISOTROPIC.
    KeepIsotropic(*dc);
    return previous;
}

int GetMapMode(HDC hdc) {
    GdiLock lock;
    const DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    return dc != nullptr ? dc->mapMode : 0;
}

// Origins can be set in any mode, unlike extents.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (previous != nullptr) *previous = dc.windowOrg;
        dc.windowOrg = {x, y};
        return true;
    });
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT origin) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (origin != nullptr) *origin = dc.windowOrg;
        return origin != nullptr;
    });
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (previous != nullptr) *previous = dc.viewportOrg;
        dc.viewportOrg = {x, y};
        return true;
    });
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (origin != nullptr) *origin = dc.viewportOrg;
        return origin != nullptr;
    });
}

// In MM_ISOTROPIC this can shrink the viewport extent, so the order of calls matters. Starting
// from 1 × 1 extents, a window of 300 × 200 followed by a viewport of 300 × 200 keeps that
// viewport; the reverse order cuts it to 200 × 200 and then to 200 × 133.
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (previous != nullptr) *previous = dc.windowExt;
        // In MM_TEXT the call succeeds and ignores the values, even zeros. `previous` has been
        // filled by now, also when a zero is refused below.
        if (!Scalable(dc)) return true;
        if (x == 0 || y == 0) return false;
        dc.windowExt = {x, y};
        KeepIsotropic(dc);
        return true;
    });
}

BOOL GetWindowExtEx(HDC hdc, SIZE* extent) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (extent != nullptr) *extent = dc.windowExt;
        return extent != nullptr;
    });
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (previous != nullptr) *previous = dc.viewportExt;
        if (!Scalable(dc)) return true;
        if (x == 0 || y == 0) return false;
        // Replaces both viewport extents, including one that an earlier correction had shrunk.
        dc.viewportExt = {x, y};
        KeepIsotropic(dc);
        return true;
    });
}

BOOL GetViewportExtEx(HDC hdc, SIZE* extent) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (extent != nullptr) *extent = dc.viewportExt;
        return extent != nullptr;
    });
}

// Converts the points in place with the mapping as it stands now. A count of 0 succeeds, but a
// null array fails even then.
BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (points == nullptr || count < 0) return false;
        for (int i = 0; i < count; ++i) points[i] = dc.ToDevice(points[i]);
        return true;
    });
}

BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
    return WithDC(hdc, [&](DeviceContext& dc) {
        if (points == nullptr || count < 0) return false;
        for (int i = 0; i < count; ++i) points[i] = dc.ToLogical(points[i]);
        return true;
    });
}
