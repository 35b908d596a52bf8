// The fonts of the drawing layer: one pango font map on the layer's own fontconfig
// configuration (fonts.conf beside this file, compiled in), made on first use.
//
// Thread: callers hold the GdiLock.
#pragma once

#include <pango/pango.h>

#include "win32/gdi32/TextTypes.h"

namespace lumeno::win32 {

PangoFontMap* GdiFontMap();
// The one pango context text is laid out in (grey antialiasing, slight hinting, hinted
// metrics, so every process draws the same pixels).
PangoContext* GdiPangoContext();
// The pango description of a logical font at `pixelHeight` device pixels of character
// height (LOGFONT heights already converted by the caller).
PangoFontDescription* DescribeFont(const LOGFONTW& font, int pixelHeight);

}  // namespace lumeno::win32
