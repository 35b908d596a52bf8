// The process's GDI objects: regions, bitmaps, brushes, pens, fonts and device contexts.
// Handles are opaque values never reused; DeleteObject (DeleteDC for device contexts)
// frees them. Stock objects (GetStockObject, the system colour brushes, the default
// bitmap of memory contexts) live for the process: deleting one does nothing. A region
// selected into a window by SetWindowRgn belongs to the window from then on.
//
// Thread: guarded by the GdiLock; pointers found stay valid while it is held and the
// object is not deleted.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <variant>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/gdi32/DeviceContext.h"
#include "win32/gdi32/TextTypes.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32 {

// A region: the union of its rectangles.
struct Region {
    std::vector<RECT> rects;
    bool Contains(POINT p) const;
    RECT Bounds() const;
};

// A device-independent picture: rows top to bottom, pixels 0x00RRGGBB (the byte order of
// a 32-bit top-down DIB, and of a cairo RGB24 surface).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // Grows whenever a device context is about to draw on the picture, so that whoever shows
    // it can tell cheaply whether it may have changed.
    std::uint64_t drawings = 0;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Brush {
    bool hollow = false;  // NULL_BRUSH paints nothing
    COLORREF color = 0;
};

struct Pen {
    int style = 0;  // PS_SOLID or PS_NULL
    int width = 1;  // logical units; 0 draws one pixel wide
    COLORREF color = 0;
};

struct Font {
    LOGFONTW logFont{};
};

class GdiObjects {
public:
    static GdiObjects& Instance();

    HRGN AddRegion(Region region);
    HBITMAP AddBitmap(Bitmap bitmap);
    HBRUSH AddBrush(Brush brush);
    HPEN AddPen(Pen pen);
    HFONT AddFont(Font font);
    HDC AddDC(DeviceContext dc);

    Region* FindRegion(HRGN handle);
    Bitmap* FindBitmap(HBITMAP handle);
    Brush* FindBrush(HBRUSH handle);
    Pen* FindPen(HPEN handle);
    Font* FindFont(HFONT handle);
    DeviceContext* FindDC(HDC handle);
    // Whether the handle names an object of the table (any kind).
    bool Exists(HGDIOBJ handle) const;
    bool IsStock(HGDIOBJ handle) const { return stock_.count(Value(handle)) != 0; }
    // Makes an object a stock object (made once, never deleted).
    void MarkStock(HGDIOBJ handle) { stock_.insert(Value(handle)); }
    // Frees the object; stock objects stay (true). False for an unknown handle.
    bool Delete(HGDIOBJ handle);

private:
    using Object = std::variant<Region, Bitmap, Brush, Pen, Font, DeviceContext>;
    GdiObjects() = default;
    static std::uintptr_t Value(const void* handle) {
        return reinterpret_cast<std::uintptr_t>(handle);
    }
    std::uintptr_t Add(Object object);
    template <typename T>
    T* Find(const void* handle) {
        auto it = objects_.find(Value(handle));
        return it == objects_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    std::map<std::uintptr_t, Object> objects_;
    std::set<std::uintptr_t> stock_;
    std::uintptr_t next_ = 0x0400;
};

}  // namespace lumeno::win32
