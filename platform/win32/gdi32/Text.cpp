/*
 * Implements the GDI font and text calls on the state of a DeviceContext and leaves layout and
 * glyphs to RenderText. Colour and mode calls go through Exchange and Read. Drawing and measuring
 * build a style from the context, let RenderText work in device pixels and map the result back to
 * logical units. The lock spans that whole sequence because contexts and fonts are used by
 * pointer.
 */
#include "win32/gdi32/Text.h"

#include <algorithm>
#include <string_view>

#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/StockObjects.h"
#include "win32/gdi32/TextRenderer.h"

using namespace lumeno::win32;

namespace {

DeviceContext* FindDC(HDC hdc) { return GdiObjects::Instance().FindDC(hdc); }

// A font handle that no longer resolves falls back to the stock system font. The caller holds the
// GdiLock.
TextStyle StyleOf(const DeviceContext& dc) {
    const Font* font = GdiObjects::Instance().FindFont(dc.font);
    if (font == nullptr)
        font = GdiObjects::Instance().FindFont(static_cast<HFONT>(StockObject(SYSTEM_FONT)));
    TextStyle style;
    style.font = font->logFont;
    // The sign tells character height from cell height, so it is taken off for the mapping and put
    // back after: where the context doubles lengths, -12 maps 12 to 24 and gives -24.
    const int deviceHeight = font->logFont.lfHeight < 0 ? -dc.ToDeviceY(-font->logFont.lfHeight)
                                                        : dc.ToDeviceY(font->logFont.lfHeight);
    style.pixelHeight = CharacterHeight(deviceHeight);
    style.color = PixelOf(dc.textColor);
    // In TRANSPARENT mode the background stays unset, and Draw then paints nothing behind the
    // lines.
    if (dc.bkMode == OPAQUE) style.background = PixelOf(dc.bkColor);
    return style;
}

// Null text counts as empty whatever `count` says; a negative count reads up to the terminating
// NUL.
std::u16string_view TextOf(LPCWSTR text, int count) {
    if (text == nullptr) return {};
    if (count < 0) return std::u16string_view(text);
    return std::u16string_view(text, static_cast<std::size_t>(count));
}

// `field` points to a DeviceContext member, so one body serves the mode and both colours. Reading
// and writing share one lock, so the value returned is the one this call replaced.
template <typename Field, typename Value>
Value Exchange(HDC hdc, Field field, Value value, Value failure) {
    GdiLock lock;
    DeviceContext* dc = FindDC(hdc);
    if (dc == nullptr) return failure;
    const Value previous = dc->*field;
    dc->*field = value;
    return previous;
}

template <typename Field, typename Value>
Value Read(HDC hdc, Field field, Value failure) {
    GdiLock lock;
    const DeviceContext* dc = FindDC(hdc);
    return dc == nullptr ? failure : dc->*field;
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
    if (logFont == nullptr) return nullptr;
    GdiLock lock;
    Font font{*logFont};
    // Ends a face name that fills the whole array, so later readers find a terminator.
    font.logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return GdiObjects::Instance().AddFont(font);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW font{height,
                  width,
                  escapement,
                  orientation,
                  weight,
                  static_cast<BYTE>(italic),
                  static_cast<BYTE>(underline),
                  static_cast<BYTE>(strikeOut),
                  static_cast<BYTE>(charSet),
                  static_cast<BYTE>(outPrecision),
                  static_cast<BYTE>(clipPrecision),
                  static_cast<BYTE>(quality),
                  static_cast<BYTE>(pitchAndFamily),
                  {}};
    if (faceName != nullptr) {
        const std::u16string_view face(faceName);
        // Longer names are cut so that the last unit of the zeroed array remains as terminator.
        std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1),
                    font.lfFaceName);
    }
    return CreateFontIndirectW(&font);
}

int SetBkMode(HDC hdc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Exchange(hdc, &DeviceContext::bkMode, mode, 0);
}

int GetBkMode(HDC hdc) { return Read(hdc, &DeviceContext::bkMode, 0); }

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    // With the top byte cleared, a colour stored here cannot equal CLR_INVALID, so that result
    // still signals failure.
    return Exchange(hdc, &DeviceContext::bkColor, color & 0x00FFFFFF, CLR_INVALID);
}

COLORREF GetBkColor(HDC hdc) { return Read(hdc, &DeviceContext::bkColor, CLR_INVALID); }

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return Exchange(hdc, &DeviceContext::textColor, color & 0x00FFFFFF, CLR_INVALID);
}

COLORREF GetTextColor(HDC hdc) { return Read(hdc, &DeviceContext::textColor, CLR_INVALID); }

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    if (rect == nullptr) return 0;
    GdiLock lock;
    DeviceContext* dc = FindDC(hdc);
    if (dc == nullptr) return 0;
    RECT device = dc->ToDeviceRect(*rect);
    std::optional<PixelTarget> target = PixelTargetOf(*dc);
    // Without a target RenderText still lays the text out, so the height and DT_CALCRECT work for
    // a context that has no surface.
    const int height =
        RenderText(target ? &*target : nullptr, TextOf(text, count), StyleOf(*dc), device, format);
    // The left and top edges are not written back, so the trip through device units cannot move
    // them.
    if (format & DT_CALCRECT) {
        const RECT logical = dc->ToLogicalRect(device);
        rect->right = logical.right;
        rect->bottom = logical.bottom;
    }
    // A height is a distance, so subtracting the mapped zero cancels the origins: in MM_TEXT with
    // a viewport origin of 50, 20 maps to -30 and 0 to -50, giving 20.
    return dc->ToLogical(POINT{0, height}).y - dc->ToLogical(POINT{0, 0}).y;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
    if (size == nullptr || count < 0) return FALSE;
    GdiLock lock;
    DeviceContext* dc = FindDC(hdc);
    if (dc == nullptr) return FALSE;
    RECT extent{0, 0, 0, 0};
    // The flags keep the text on one line and count "&" as a character. The empty rectangle does
    // not limit the width, because neither wrapping nor an ellipsis is requested.
    RenderText(nullptr, TextOf(text, count), StyleOf(*dc), extent,
               DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const RECT logical = dc->ToLogicalRect(extent);
    *size = {logical.right - logical.left, logical.bottom - logical.top};
    return TRUE;
}
