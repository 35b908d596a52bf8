#include "win32/gdi32/FontSetup.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstdlib>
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

PangoFontMap* fontMap = nullptr;
PangoContext* context = nullptr;

// At exit the fonts are given back, so that leak checks see only real leaks: the font
// map's caches first (whoever still holds the map), then the context and the map.
void ReleaseFonts() {
    if (fontMap != nullptr) pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(fontMap));
    if (context != nullptr) g_object_unref(context);
    if (fontMap != nullptr) g_object_unref(fontMap);
    context = nullptr;
    fontMap = nullptr;
}

}  // namespace

PangoFontMap* GdiFontMap() {
    if (fontMap == nullptr) {
        // The layer's configuration is the process's default before any font is looked
        // for, so the libraries never load the system's (and with it the user's).
        FcConfig* config = LayerConfig();
        if (config != nullptr) FcConfigSetCurrent(config);
        fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (config != nullptr) {
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config);
            FcConfigDestroy(config);  // fontconfig and the font map keep their references
        }
        std::atexit(ReleaseFonts);
    }
    return fontMap;
}

PangoContext* GdiPangoContext() {
    if (context == nullptr) {
        context = pango_font_map_create_context(GdiFontMap());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
    }
    return context;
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
