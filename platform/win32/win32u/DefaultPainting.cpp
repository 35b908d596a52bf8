/*
 * Draws the default background and window frame. EraseBackground works in client coordinates on
 * the caller's device context, while PaintNonClient makes its own context and works in window
 * coordinates, with (0, 0) at the frame's corner. It paints in layers: face colour, then caption,
 * then outline.
 */
#include "win32/win32u/DefaultPainting.h"

#include "win32/gdi32/Brushes.h"
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/Drawing.h"
#include "win32/gdi32/SystemColors.h"
#include "win32/gdi32/Text.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/NonClient.h"
#include "win32/win32u/SystemMetrics.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowClassRegistry.h"
#include "win32/win32u/WindowSurfaces.h"

namespace lumeno::win32 {
namespace {

// Shifts the client area from screen to window coordinates: a frame at (100, 50) with its client
// area starting at (108, 80) gives a left of 8 and a top of 30.
RECT ClientInWindow(const Window* w) {
    const RECT frame = w->ScreenRect(), client = w->ScreenClient();
    return {client.left - frame.left, client.top - frame.top, client.right - frame.left,
            client.bottom - frame.top};
}

void DrawCaption(const Window* w, HDC dc, const RECT& band) {
    FillRect(dc, &band, GetSysColorBrush(COLOR_WINDOW));
    // A negative height asks for the character height rather than the cell height.
    HFONT font =
        CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Segoe UI");
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT text{band.left + 8, band.top, band.right - 8, band.bottom};
    DrawTextW(dc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The old font goes back first, as a font must not be deleted while it is selected into a
    // context.
    SelectObject(dc, previous);
    DeleteObject(font);
}

}  // namespace

bool EraseBackground(const Window* w, HDC hdc) {
    if (w->windowClass == nullptr || w->windowClass->info.hbrBackground == nullptr) return false;
    const RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    FillRect(hdc, &client, w->windowClass->info.hbrBackground);
    return true;
}

void PaintNonClient(Window* w) {
    const RECT inner = ClientInWindow(w);
    const RECT whole{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    if (inner.left == 0 && inner.top == 0 && inner.right == whole.right &&
        inner.bottom == whole.bottom) {
        return;  // no non-client area
    }
    HDC dc = MakeWindowContext(w, true, nullptr);
    // Cuts the client area out of the clip region, so filling the whole window leaves its contents
    // alone.
    ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    FillRect(dc, &whole, GetSysColorBrush(COLOR_3DFACE));
    // Both caption bits must be set; a WS_POPUPWINDOW has only WS_BORDER and gets no caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        const SIZE frame = FrameThickness(w->style, w->exStyle);
        const bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
        const int height = Desktop::Instance().Metric(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
        DrawCaption(w, dc, {frame.cx, frame.cy, whole.right - frame.cx, frame.cy + height});
    }
    // Drawn last so that the fills can't cover the outline.
    FrameRect(dc, &whole, GetSysColorBrush(COLOR_WINDOWFRAME));
    DeleteDC(dc);
}

}  // namespace lumeno::win32
