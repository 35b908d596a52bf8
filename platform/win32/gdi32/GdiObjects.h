// The process's GDI objects the window system deals in: regions and bitmaps. Handles are
// opaque values; DeleteObject frees them. A region selected into a window by SetWindowRgn
// belongs to the window from then on.
//
// Thread: guarded by the UserLock.
#pragma once

#include <cstdint>
#include <map>
#include <variant>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32 {

// A region: the union of its rectangles.
struct Region {
    std::vector<RECT> rects;
    bool Contains(POINT p) const;
    RECT Bounds() const;
};

// A device-independent picture: rows top to bottom, pixels 0x00RRGGBB.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

class GdiObjects {
public:
    static GdiObjects& Instance();

    HRGN AddRegion(Region region);
    HBITMAP AddBitmap(Bitmap bitmap);
    Region* FindRegion(HRGN handle);
    Bitmap* FindBitmap(HBITMAP handle);
    bool Delete(HGDIOBJ handle);

private:
    GdiObjects() = default;
    std::uintptr_t Next();
    std::map<std::uintptr_t, std::variant<Region, Bitmap>> objects_;
    std::uintptr_t next_ = 0x0400;
};

}  // namespace lumeno::win32
