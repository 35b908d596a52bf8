/*
 * Does area arithmetic by clipping and splitting one rectangle at a time. Intersect and Subtract
 * keep a disjoint list disjoint, and Normalize makes such a list from arbitrary input by
 * subtracting what it already holds from each newcomer. Empty pieces are dropped along the way.
 */
#include "win32/gdi32/RectList.h"

#include <algorithm>

namespace lumeno::win32 {

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that do not meet give an inverted or zero-sized result, so it has to be tested with
// IsEmptyRect before it goes into a list.
RECT IntersectRects(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

RectList Intersect(const RectList& area, const RECT& r) {
    RectList out;
    for (const RECT& a : area) {
        const RECT i = IntersectRects(a, r);
        if (!IsEmptyRect(i)) out.push_back(i);
    }
    return out;
}

// Each rectangle of `b` adds its own overlap with `a`, so the result is disjoint when both inputs
// are.
RectList Intersect(const RectList& a, const RectList& b) {
    RectList out;
    for (const RECT& r : b) {
        RectList part = Intersect(a, r);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

RectList Subtract(const RectList& area, const RECT& cut) {
    RectList out;
    for (const RECT& a : area) {
        const RECT i = IntersectRects(a, cut);
        if (IsEmptyRect(i)) {
            out.push_back(a);
            continue;
        }
        // What is left of `a`: a band above, a band below, and the two sides between them.
        const RECT pieces[] = {{a.left, a.top, a.right, i.top},
                               {a.left, i.bottom, a.right, a.bottom},
                               {a.left, i.top, i.left, i.bottom},
                               {i.right, i.top, a.right, i.bottom}};
        // Cutting (2, 2, 4, 4) from (0, 0, 10, 10) leaves (0, 0, 10, 2), (0, 4, 10, 10), (0, 2, 2,
        // 4) and (4, 2, 10, 4). Where the cut reaches an edge of `a`, the piece on that side is
        // empty and is left out.
        for (const RECT& p : pieces) {
            if (!IsEmptyRect(p)) out.push_back(p);
        }
    }
    return out;
}

RectList Normalize(const std::vector<RECT>& rects) {
    RectList out;
    for (const RECT& r : rects) {
        if (IsEmptyRect(r)) continue;
        RectList fresh{r};
        // Earlier rectangles win: a later one adds just what they do not cover. The input's order
        // shapes the pieces but not the area covered.
        for (const RECT& kept : out) fresh = Subtract(fresh, kept);
        out.insert(out.end(), fresh.begin(), fresh.end());
    }
    return out;
}

RECT Bounds(const RectList& area) {
    // Without this, front() would read from an empty vector; an empty area gives the zero
    // rectangle.
    if (area.empty()) return {};
    RECT b = area.front();
    for (const RECT& r : area) {
        b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
             std::max(b.bottom, r.bottom)};
    }
    return b;
}

RectList Offset(const RectList& area, int dx, int dy) {
    RectList out = area;
    for (RECT& r : out) r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    return out;
}

bool Contains(const RectList& area, int x, int y) {
    return std::any_of(area.begin(), area.end(), [&](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
}

}  // namespace lumeno::win32
