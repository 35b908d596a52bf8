/*
 * Makes solid brushes and pens and adds them to the shared GDI objects under the GdiLock.
 */
#include "win32/gdi32/Brushes.h"

#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"

using namespace lumeno::win32;

HBRUSH CreateSolidBrush(COLORREF color) {
    GdiLock lock;
    return GdiObjects::Instance().AddBrush({false, color & 0x00FFFFFF});
}

HPEN CreatePen(int style, int width, COLORREF color) {
    GdiLock lock;
    // A negative width becomes 0; the mask drops the colour's top byte.
    return GdiObjects::Instance().AddPen(
        {style == PS_NULL ? PS_NULL : PS_SOLID, width < 0 ? 0 : width, color & 0x00FFFFFF});
}
