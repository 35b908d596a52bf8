/*
 * Makes the shared GDI objects on first request and hands out the same handles afterwards. New
 * objects pass through Stock, which marks them in GdiObjects, and their handles stay in
 * function-local statics. ResolveBrush builds on the system colour brushes, turning small integers
 * passed as brush handles into real ones.
 */
#include "win32/gdi32/StockObjects.h"

#include <array>
#include <cstring>
#include <string>

#include "win32/gdi32/Brushes.h"
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/SystemColors.h"

namespace lumeno::win32 {
namespace {

constexpr int kStockCount = 20;
constexpr int kSystemColorCount = 31;

template <typename Handle>
Handle Stock(Handle handle) {
    GdiObjects::Instance().MarkStock(handle);
    return handle;
}

// The copy is unbounded and omits the terminator, so `face` must be shorter than lfFaceName and
// the rest of that field must already be zero.
Font FontOf(const char16_t* face, LONG height, LONG weight) {
    Font font;
    font.logFont.lfHeight = height;
    font.logFont.lfWeight = weight;
    font.logFont.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(font.logFont.lfFaceName, face,
                std::char_traits<char16_t>::length(face) * sizeof(char16_t));
    return font;
}

std::array<HGDIOBJ, kStockCount> MakeStockObjects() {
    GdiObjects& objects = GdiObjects::Instance();
    // Starts out all null, so an index that gets no object below makes StockObject return null.
    std::array<HGDIOBJ, kStockCount> stock{};
    stock[WHITE_BRUSH] = Stock(objects.AddBrush({false, RGB(255, 255, 255)}));
    stock[LTGRAY_BRUSH] = Stock(objects.AddBrush({false, RGB(192, 192, 192)}));
    stock[GRAY_BRUSH] = Stock(objects.AddBrush({false, RGB(128, 128, 128)}));
    stock[DKGRAY_BRUSH] = Stock(objects.AddBrush({false, RGB(64, 64, 64)}));
    stock[BLACK_BRUSH] = Stock(objects.AddBrush({false, RGB(0, 0, 0)}));
    stock[NULL_BRUSH] = Stock(objects.AddBrush({true, 0}));
    stock[WHITE_PEN] = Stock(objects.AddPen({PS_SOLID, 1, RGB(255, 255, 255)}));
    stock[BLACK_PEN] = Stock(objects.AddPen({PS_SOLID, 1, RGB(0, 0, 0)}));
    stock[NULL_PEN] = Stock(objects.AddPen({PS_NULL, 1, 0}));
    // The system font is the bold 16-pixel "System"; the GUI font 8-point "MS Shell Dlg".
    stock[SYSTEM_FONT] = Stock(objects.AddFont(FontOf(u"System", 16, FW_BOLD)));
    // A negative height means character height, a positive one the whole cell. 8 points at 96 dpi
    // are 8 × 96 / 72 = 10.67 pixels, rounded to 11.
    stock[DEFAULT_GUI_FONT] = Stock(objects.AddFont(FontOf(u"MS Shell Dlg", -11, FW_NORMAL)));
    return stock;
}

const std::array<HGDIOBJ, kStockCount>& StockObjects() {
    // The array is not freed, so the handles stay readable while other statics are destroyed at
    // exit.
    static const auto* stock = new std::array<HGDIOBJ, kStockCount>(MakeStockObjects());
    return *stock;
}

}  // namespace

HGDIOBJ StockObject(int index) {
    if (index < 0 || index >= kStockCount) return nullptr;
    return StockObjects()[static_cast<std::size_t>(index)];
}

HBITMAP DefaultBitmap() {
    static HBITMAP bitmap = Stock(GdiObjects::Instance().AddBitmap({1, 1, {0}}));
    return bitmap;
}

HBRUSH SystemColorBrush(int index) {
    // The first call makes the brushes of all 31 colours, even if its own index turns out to be
    // outside the table.
    static const auto* brushes = [] {
        auto* made = new std::array<HBRUSH, kSystemColorCount>{};
        for (int i = 0; i < kSystemColorCount; ++i) {
            (*made)[static_cast<std::size_t>(i)] =
                Stock(GdiObjects::Instance().AddBrush({false, GetSysColor(i)}));
        }
        return made;
    }();
    if (index < 0 || index >= kSystemColorCount) return nullptr;
    return (*brushes)[static_cast<std::size_t>(index)];
}

HBRUSH ResolveBrush(HBRUSH brush) {
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // The added 1 keeps 0 free for a null brush: 1 means colour 0 and 31 means colour 30. Other
    // values pass through unchanged, which relies on real handles lying outside 1 to 31.
    if (value >= 1 && value <= kSystemColorCount)
        return SystemColorBrush(static_cast<int>(value) - 1);
    return brush;
}

}  // namespace lumeno::win32
