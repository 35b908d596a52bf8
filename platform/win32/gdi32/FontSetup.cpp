#include "win32/gdi32/FontSetup.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <string>

#include "win32/gdi32/FontConfigText.h"
#include "win32/gdi32/Utf8Text.h"

namespace lumeno::win32 {
namespace {

FcConfig* LayerConfig() {
    FcConfig* config = FcConfigCreate();
    const auto* text = reinterpret_cast<const FcChar8*>(kFontConfigText);
    if (!FcConfigParseAndLoadFromMemory(config, text, FcTrue) || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

}  // namespace

PangoFontMap* GdiFontMap() {
    static PangoFontMap* map = [] {
        PangoFontMap* made = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (FcConfig* config = LayerConfig()) {
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made), config);
            FcConfigDestroy(config);  // the font map keeps its own reference
        }
        return made;
    }();
    return map;
}

PangoFontDescription* DescribeFont(const LOGFONTW& font, int pixelHeight) {
    PangoFontDescription* description = pango_font_description_new();
    const std::string face = ToUtf8Text(font.lfFaceName).bytes;
    pango_font_description_set_family(description, face.empty() ? "Malgun Gothic" : face.c_str());
    pango_font_description_set_absolute_size(description,
                                             static_cast<double>(pixelHeight) * PANGO_SCALE);
    const LONG weight = font.lfWeight == FW_DONTCARE ? FW_NORMAL : font.lfWeight;
    pango_font_description_set_weight(
        description, static_cast<PangoWeight>(std::clamp<LONG>(weight, 100, 1000)));
    pango_font_description_set_style(description,
                                     font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

}  // namespace lumeno::win32
