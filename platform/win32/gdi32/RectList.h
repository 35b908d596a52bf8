// Areas as lists of rectangles that do not overlap, for clipping. Rectangles include
// their left and top edges and leave out their right and bottom ones, as everywhere in
// the window system; empty rectangles never appear in a list.
//
// Thread: pure functions.
#pragma once

#include <vector>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

using RectList = std::vector<RECT>;

bool IsEmptyRect(const RECT& r);
RECT IntersectRects(const RECT& a, const RECT& b);
RectList Intersect(const RectList& area, const RECT& r);
RectList Intersect(const RectList& a, const RectList& b);
RectList Subtract(const RectList& area, const RECT& r);
// Any rectangles (overlapping ones too) as a list that does not overlap.
RectList Normalize(const std::vector<RECT>& rects);
RECT Bounds(const RectList& area);
RectList Offset(const RectList& area, int dx, int dy);
bool Contains(const RectList& area, int x, int y);

}  // namespace lumeno::win32
