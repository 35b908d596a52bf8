/*
 * Draws lines and rectangles into a context's pixels and maintains its clip region. The drawing
 * calls go through WithTarget, which holds the lock, finds the context and obtains its
 * PixelTarget; they then convert logical coordinates to device pixels and plot or fill. LineTo
 * begins at the position left by MoveToEx or an earlier LineTo. The clip calls change the
 * context's `clip` in device units and report on the area that remains drawable.
 */
#include "win32/gdi32/Drawing.h"

#include <cstdlib>

#include "win32/gdi32/Brushes.h"
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/gdi32/Regions.h"
#include "win32/gdi32/StockObjects.h"

using namespace lumeno::win32;

namespace {

// The clip region of a context that has none: everything.
constexpr RECT kEverything{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27};

// A pen made ready for drawing: the colour already in pixel form and the width scaled and at least
// 1.
struct Stroke {
    std::uint32_t pixel;
    int width;  // device pixels
};

// Draws from `from` to `to`, leaving out `to` itself (Bresenham); wide pens stamp a square
// of their width centred on each pixel of the line.
void DrawLine(PixelTarget& target, POINT from, POINT to, const Stroke& stroke) {
    // `dy` is kept negative so that one error term serves both axes. From (0,0) to (3,1): dx = 3,
    // dy = -1 and error = 2, and the loop plots (0,0), (1,0) and (2,1), then stops on reaching
    // (3,1).
    const int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    POINT p = from;
    // A line whose ends fall on the same device pixel draws nothing.
    while (p.x != to.x || p.y != to.y) {
        if (stroke.width <= 1) {
            target.Plot(p.x, p.y, stroke.pixel);
        } else {
            // An odd width is centred: 3 covers x - 1 to x + 1. An even one reaches one pixel
            // further left and up: 4 covers x - 2 to x + 1.
            const int half = stroke.width / 2;
            target.Fill(
                {p.x - half, p.y - half, p.x - half + stroke.width, p.y - half + stroke.width},
                stroke.pixel);
        }
        // Taken once before either step, so both tests see the same error and a diagonal move can
        // change x and y in one round.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.y += sy;
        }
    }
}

// No value means the pen draws nothing. A pen that has been deleted while selected is replaced by
// the black stock pen. A width of 0 becomes one pixel.
std::optional<Stroke> StrokeOf(const DeviceContext& dc) {
    const Pen* pen = GdiObjects::Instance().FindPen(dc.pen);
    if (pen == nullptr)
        pen = GdiObjects::Instance().FindPen(static_cast<HPEN>(StockObject(BLACK_PEN)));
    if (pen->style == PS_NULL) return std::nullopt;
    return Stroke{PixelOf(pen->color), std::max(1, dc.ToDeviceX(pen->width))};
}

int Complexity(const RectList& area) {
    if (area.empty()) return NULLREGION;
    return area.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The lock is held until `draw` returns, so the pens and brushes it looks up stay valid while it
// uses them. A missing context or target gives FALSE without calling `draw`.
template <typename Draw>
BOOL WithTarget(HDC hdc, Draw draw) {
    GdiLock lock;
    DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    if (dc == nullptr) return FALSE;
    std::optional<PixelTarget> target = PixelTargetOf(*dc);
    if (!target) return FALSE;
    return draw(*dc, *target) ? TRUE : FALSE;
}

}  // namespace

// The position is stored in logical units and converted when a line is drawn, so a change of
// mapping in between moves the start of that line.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    GdiLock lock;
    DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    if (dc == nullptr) return FALSE;
    if (previous != nullptr) *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    return WithTarget(hdc, [&](DeviceContext& dc, PixelTarget& target) {
        if (std::optional<Stroke> stroke = StrokeOf(dc)) {
            DrawLine(target, dc.ToDevice(dc.position), dc.ToDevice(POINT{x, y}), *stroke);
        }
        // Moves even when the null pen drew nothing, so the next LineTo continues from here.
        dc.position = {x, y};
        return true;
    });
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (points == nullptr || count < 2) return FALSE;
    return WithTarget(hdc, [&](DeviceContext& dc, PixelTarget& target) {
        if (std::optional<Stroke> stroke = StrokeOf(dc)) {
            // A segment omits its end point and the next one draws it as its start, so with a thin
            // pen the joints have no gaps and only the last point of the whole line is left out.
            for (int i = 1; i < count; ++i) {
                DrawLine(target, dc.ToDevice(points[i - 1]), dc.ToDevice(points[i]), *stroke);
            }
        }
        return true;
    });
}

// A hollow brush succeeds without painting; a brush that cannot be found fails.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) return 0;
    return WithTarget(hdc, [&](DeviceContext& dc, PixelTarget& target) {
        const Brush* b = GdiObjects::Instance().FindBrush(ResolveBrush(brush));
        if (b == nullptr) return false;
        if (!b->hollow) target.Fill(dc.ToDeviceRect(*rect), PixelOf(b->color));
        return true;
    });
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) return 0;
    return WithTarget(hdc, [&](DeviceContext& dc, PixelTarget& target) {
        const Brush* b = GdiObjects::Instance().FindBrush(ResolveBrush(brush));
        if (b == nullptr) return false;
        const RECT r = dc.ToDeviceRect(*rect);
        if (b->hollow || IsEmptyRect(r)) return true;
        // One logical unit may scale to less than a pixel, so the border is kept at least one
        // pixel thick. With r = {0, 0, 10, 10} and w = h = 1 the strips are rows 0 and 9 and
        // columns 0 and 9; the corners are painted twice with the same pixel.
        const int w = std::max(1, dc.ToDeviceX(1)), h = std::max(1, dc.ToDeviceY(1));
        const std::uint32_t pixel = PixelOf(b->color);
        target.Fill({r.left, r.top, r.right, r.top + h}, pixel);
        target.Fill({r.left, r.bottom - h, r.right, r.bottom}, pixel);
        target.Fill({r.left, r.top, r.left + w, r.bottom}, pixel);
        target.Fill({r.right - w, r.top, r.right, r.bottom}, pixel);
        return true;
    });
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    GdiLock lock;
    DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    if (dc == nullptr) return ERROR_REGION;
    // Subtracting needs something to subtract from: without a clip region the start is the whole
    // plane, tested before hasClip is set.
    if (!dc->hasClip) dc->clip = {kEverything};
    dc->hasClip = true;
    dc->clip = Subtract(dc->clip, dc->ToDeviceRect(RECT{left, top, right, bottom}));
    // The result describes the visible area and the clip region together, so it can be NULLREGION
    // although the clip region itself has rectangles.
    return Complexity(dc->DrawArea());
}

// Can only narrow the clip region; selecting another region with SelectObject replaces it.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    GdiLock lock;
    DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    if (dc == nullptr) return ERROR_REGION;
    if (!dc->hasClip) dc->clip = {kEverything};
    dc->hasClip = true;
    dc->clip = Intersect(dc->clip, dc->ToDeviceRect(RECT{left, top, right, bottom}));
    return Complexity(dc->DrawArea());
}

// On failure `rect` is left untouched; with nothing drawable it becomes all zeros and the result
// is NULLREGION.
int GetClipBox(HDC hdc, LPRECT rect) {
    GdiLock lock;
    DeviceContext* dc = GdiObjects::Instance().FindDC(hdc);
    if (dc == nullptr || rect == nullptr) return ERROR_REGION;
    const RectList area = dc->DrawArea();
    *rect = area.empty() ? RECT{} : dc->ToLogicalRect(Bounds(area));
    return Complexity(area);
}
