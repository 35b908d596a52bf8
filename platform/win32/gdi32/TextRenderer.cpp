/*
 * Lays text out with pango and paints it with cairo straight into a bitmap's pixels. RenderText
 * runs the steps in order: Prepare resolves prefixes and tabs, MakeLayout turns font and flags
 * into pango settings, Placement derives the top-left corner from the measured extent, and Draw
 * paints under a clip. With DT_CALCRECT it stops before Draw and writes the extent into the
 * rectangle. Coordinates are the context's device units until Draw applies the target's offset.
 */
#include "win32/gdi32/TextRenderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>

#include "win32/gdi32/FontSetup.h"
#include "win32/gdi32/Utf8Text.h"

namespace lumeno::win32 {
namespace {

// Lets unique_ptr release through a C-style function named at compile time, so the deleter itself
// stores nothing.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
void UnrefObject(void* p) { g_object_unref(p); }
using LayoutPtr = std::unique_ptr<PangoLayout, Deleter<void, UnrefObject>>;

// The character height in pixels for a font that asks for height 0.
constexpr int kDefaultHeight = 12;

// The text as drawn: "&x" becomes an underlined x unless DT_NOPREFIX, "&&" one "&"; tabs
// are kept for pango to expand (DT_EXPANDTABS) or drawn as a space.
struct PreparedText {
    std::u16string text;
    std::vector<std::size_t> underlined;  // indexes into text
};

PreparedText Prepare(std::u16string_view in, UINT format) {
    PreparedText out;
    const bool prefixes = (format & DT_NOPREFIX) == 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char16_t c = in[i];
        if (prefixes && c == u'&') {
            if (i + 1 >= in.size()) break;  // a lone "&" at the end shows nothing
            c = in[++i];
            // Recorded before the character is appended, so the index is the place where it will
            // land: "a&bc" becomes "abc" with index 1 underlined.
            if (c != u'&') out.underlined.push_back(out.text.size());
        }
        if (c == u'\t' && (format & DT_EXPANDTABS) == 0) c = u' ';
        out.text += c;
    }
    return out;
}

// Pango measures attribute ranges in UTF-8 bytes, while `underlined` counts UTF-16 units, and
// startOf converts between them. In "가b" with the b underlined, index 1 starts at byte 3 and the
// range is 3 to 4. An underlined last character reads startOf one past the final unit, so that
// entry must exist.
void SetAttributes(PangoLayout* layout, const PreparedText& prepared, const Utf8Text& utf8,
                   const LOGFONTW& font) {
    PangoAttrList* attributes = pango_attr_list_new();
    auto add = [&](PangoAttribute* a, int start, int end) {
        a->start_index = static_cast<guint>(start);
        a->end_index = static_cast<guint>(end);
        // The list takes ownership of the attribute, so it is not freed separately.
        pango_attr_list_insert(attributes, a);
    };
    const int total = static_cast<int>(utf8.bytes.size());
    if (font.lfUnderline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, total);
    if (font.lfStrikeOut) add(pango_attr_strikethrough_new(TRUE), 0, total);
    for (std::size_t i : prepared.underlined) {
        add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), utf8.startOf[i], utf8.startOf[i + 1]);
    }
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list; this releases the local one.
    pango_attr_list_unref(attributes);
}

// The font's leading: what its line height adds to ascent and descent.
int ExternalLeading(PangoLayout* layout, const PangoFontDescription* description) {
    PangoFontMetrics* metrics =
        pango_context_get_metrics(pango_layout_get_context(layout), description, nullptr);
    const int leading = pango_font_metrics_get_height(metrics) -
                        pango_font_metrics_get_ascent(metrics) -
                        pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    return std::max(0, leading);
}

LayoutPtr MakeLayout(const PreparedText& prepared, const TextStyle& style, const RECT& rect,
                     UINT format) {
    LayoutPtr layout(pango_layout_new(GdiPangoContext()));
    const Utf8Text utf8 = ToUtf8Text(prepared.text);
    pango_layout_set_text(layout.get(), utf8.bytes.data(), static_cast<int>(utf8.bytes.size()));
    PangoFontDescription* description = DescribeFont(style.font, style.pixelHeight);
    pango_layout_set_font_description(layout.get(), description);
    SetAttributes(layout.get(), prepared, utf8, style.font);

    const bool single = (format & DT_SINGLELINE) != 0;
    // DT_SINGLELINE overrides DT_WORDBREAK when both are set.
    const bool wrap = (format & DT_WORDBREAK) != 0 && !single;
    const bool ellipsis = (format & DT_END_ELLIPSIS) != 0;
    const int width = std::max<LONG>(0, rect.right - rect.left);
    const int height = std::max<LONG>(0, rect.bottom - rect.top);
    pango_layout_set_single_paragraph_mode(layout.get(), single);
    // Pango takes lengths in 1/1024 of a pixel, so 200 pixels are passed as 204800. If neither
    // flag is set the width stays at pango's -1, which Placement checks to learn that it must
    // align the block itself.
    if (wrap || ellipsis) pango_layout_set_width(layout.get(), width * PANGO_SCALE);
    if (wrap) pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
    if (ellipsis) {
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        // Wrapped text is cut at the last line that fits; otherwise each line on its own.
        pango_layout_set_height(layout.get(), wrap ? std::max(1, height) * PANGO_SCALE : -1);
    }
    if (format & DT_EXTERNALLEADING) {
        pango_layout_set_spacing(layout.get(), ExternalLeading(layout.get(), description));
    }
    const PangoAlignment alignment = (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                     : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                           : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout.get(), alignment);
    // The layout has its own copy of the description, but ExternalLeading still needs this one, so
    // it is freed only here.
    pango_font_description_free(description);
    return layout;
}

// Where the layout's top-left corner goes in device units.
POINT Placement(PangoLayout* layout, const RECT& rect, UINT format, const PangoRectangle& extent) {
    POINT at{rect.left, rect.top};
    if (pango_layout_get_width(layout) < 0) {
        // Without a layout width pango aligns lines among themselves; the block is placed here.
        const int spare = (rect.right - rect.left) - extent.width;
        // Text wider than the rectangle makes `spare` negative: 120 pixels in 100 give -10 when
        // centred, overhanging both sides, and -20 when right-aligned, overhanging the left.
        if (format & DT_CENTER) at.x += spare / 2;
        if (format & DT_RIGHT) at.x += spare;
    }
    // For 16-pixel text in a rectangle 40 high, DT_VCENTER moves the text down by 12 and DT_BOTTOM
    // by 24.
    if (format & DT_SINGLELINE) {
        const int spare = (rect.bottom - rect.top) - extent.height;
        if (format & DT_VCENTER) at.y += spare / 2;
        if (format & DT_BOTTOM) at.y += spare;
    }
    return at;
}

// Covers each line's own logical extent and not the whole block, so the space beside a shorter
// line keeps its old pixels.
void FillLineBackgrounds(cairo_t* cr, PangoLayout* layout, POINT at, std::uint32_t pixel) {
    cairo_set_source_rgb(cr, ((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0,
                         (pixel & 0xFF) / 255.0);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle line;
        pango_layout_iter_get_line_extents(iter, nullptr, &line);
        // The first argument is rounded outwards to whole pixels, so the fill covers the full line
        // without blended edges.
        pango_extents_to_pixels(&line, nullptr);
        cairo_rectangle(cr, at.x + line.x, at.y + line.y, line.width, line.height);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    cairo_fill(cr);
}

void Draw(PixelTarget& target, PangoLayout* layout, const TextStyle& style, const RECT& rect,
          UINT format, POINT at) {
    Bitmap& bitmap = *target.bitmap;
    // The surface works on the bitmap's own memory, so the pixel vector must not be resized before
    // the surface is destroyed. RGB24 keeps each pixel in 32 bits with the colour in the lower 24,
    // which matches the layer's layout and the stride of width × 4.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(bitmap.pixels.data()), CAIRO_FORMAT_RGB24, bitmap.width,
        bitmap.height, bitmap.width * 4);
    cairo_t* cr = cairo_create(surface);
    // From here on cairo adds the offset, so the clip, the backgrounds and the text are all given
    // in the context's device coordinates.
    cairo_translate(cr, target.offset.x, target.offset.y);
    const RectList area = (format & DT_NOCLIP) ? target.area : Intersect(target.area, rect);
    for (const RECT& r : area)
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Clipping also consumes the path, so these rectangles are not part of later fills. An empty
    // area gives an empty clip and nothing is painted.
    cairo_clip(cr);
    // Backgrounds go first so that the glyphs end up on top. The text colour is set afterwards
    // because this call changes cairo's source colour.
    if (style.background) FillLineBackgrounds(cr, layout, at, *style.background);
    const std::uint32_t p = style.color;
    cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0,
                         (p & 0xFF) / 255.0);
    cairo_move_to(cr, at.x, at.y);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    // Completes pending drawing before the loop below touches the same pixels directly.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // cairo fills the unused byte of RGB24 pixels; the layer's pixels keep it 0.
    for (const RECT& r : area) {
        // Only pixels inside the clip can have been painted, so the sweep covers those rectangles
        // and not the whole bitmap. The bounds are clamped because the indexes go straight into
        // the pixel vector.
        for (LONG y = std::max<LONG>(r.top + target.offset.y, 0);
             y < std::min<LONG>(r.bottom + target.offset.y, bitmap.height); ++y) {
            for (LONG x = std::max<LONG>(r.left + target.offset.x, 0);
                 x < std::min<LONG>(r.right + target.offset.x, bitmap.width); ++x) {
                bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x] &= 0x00FFFFFF;
            }
        }
    }
}

}  // namespace

// A negative height already is the character height, so -16 gives 16. A cell of 16 gives 16 × 4 /
// 5 = 12, and a cell of 1 would round down to 0 and is raised to 1.
int CharacterHeight(int deviceHeight) {
    if (deviceHeight < 0) return -deviceHeight;
    if (deviceHeight == 0) return kDefaultHeight;
    // A cell height holds the character height and the internal leading; the faces used
    // here give about four fifths of the cell to the characters.
    return std::max(1, deviceHeight * 4 / 5);
}

int RenderText(PixelTarget* target, std::u16string_view text, const TextStyle& style, RECT& rect,
               UINT format) {
    const PreparedText prepared = Prepare(text, format);
    LayoutPtr layout = MakeLayout(prepared, style, rect, format);
    PangoRectangle extent;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &extent);
    // Only the width is cleared: empty text keeps the height of one line, which DT_CALCRECT and
    // the return value then report.
    if (prepared.text.empty()) extent.width = 0;
    const POINT at = Placement(layout.get(), rect, format, extent);
    if (format & DT_CALCRECT) {
        rect.right = rect.left + extent.width;
        rect.bottom = rect.top + extent.height;
        return extent.height;
    }
    if (target != nullptr) Draw(*target, layout.get(), style, rect, format, at);
    // The distance from the rectangle's top to the bottom of the text, which is just the text's
    // height when it is placed at the top. With DT_BOTTOM, 16-pixel text in a rectangle 40 high
    // gives 24 + 16 = 40.
    return at.y - rect.top + extent.height;
}

}  // namespace lumeno::win32
