/*
 * Encodes bitmaps to PNG through libpng and decodes PNG through cairo, working on memory rather
 * than files. Encoding checks the pixel count, then streams rows as RGB bytes into a string; the
 * overload for a part first copies that part into a bitmap of its own. Decoding checks the header
 * by hand before cairo allocates anything, then copies cairo's rows into a packed bitmap. A
 * failure comes back as an empty string or nullopt.
 */
#include "win32/gdi32/PngCodec.h"

#include <cairo.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace lumeno::win32 {
namespace {

// The read position in the input, passed to ReadBytes as cairo's closure. `at` stays at or below
// the size of `bytes`.
struct Reading {
    std::string_view bytes;
    std::size_t at = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reading = static_cast<Reading*>(closure);
    // Subtracting cannot wrap, because `at` is not past the end. Too few bytes left is an error
    // and not a partial read, since cairo expects exactly `length` bytes.
    if (reading->bytes.size() - reading->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reading->bytes.data() + reading->at, length);
    reading->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// The io pointer is the output string that WritePng registers with png_set_write_fn; each call
// extends it.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data),
                                                           length);
}

// Passed in place of null, for which libpng would use its default flush and treat the io pointer
// as a FILE*.
void NoFlush(png_structp) {}

// libpng reports errors by longjmp; nothing between setjmp and the jump owns a resource.
[[noreturn]] void FailEncoding(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// One row of 0x00RRGGBB pixels as the R, G, B bytes PNG stores.
void ToRgb(const std::uint32_t* row, int width, std::vector<png_byte>& rgb) {
    for (int x = 0; x < width; ++x) {
        rgb[3 * x] = static_cast<png_byte>(row[x] >> 16);
        rgb[3 * x + 1] = static_cast<png_byte>(row[x] >> 8);
        rgb[3 * x + 2] = static_cast<png_byte>(row[x]);
    }
}

// Writes the picture into `out`; false when libpng failed.
bool WritePng(const Bitmap& picture, std::string& out, std::vector<png_byte>& rgb) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailEncoding, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp first returns 0; a later libpng error returns here with 1 and shares the cleanup of a
    // missing info struct. The output string and the row buffer belong to the caller, so the jump
    // skips no destructor of theirs.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    // Screens are flat areas and text: zlib's fastest level without row filters makes
    // pictures half as large again as cairo's default writer, in a quarter of its time, and
    // pictures are made several times a second while something moves (bench_desktop_picture).
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        ToRgb(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width, picture.width,
              rgb);
        png_write_row(png, rgb.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// PNG stores numbers with the most significant byte first: 00 00 02 80 gives 2 × 256 + 128 = 640.
// The caller ensures that four bytes exist from `at`.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The signature and the header chunk's size, read before any pixels are allotted.
bool PlausibleHeader(std::string_view bytes) {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then the width at 16 and the height at 20.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
    if (bytes.substr(12, 4) != "IHDR") return false;
    const std::uint32_t width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20);
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

}  // namespace

std::string EncodePng(const Bitmap& picture) {
    std::string out;
    // Checked before the row buffer is sized: a negative width would become a huge size_t, and a
    // short pixel vector would be read past its end.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) {
        return out;
    }
    std::vector<png_byte> rgb(static_cast<std::size_t>(picture.width) * 3);
    // libpng may have appended part of the stream before it failed, so the partial output is
    // dropped.
    if (!WritePng(picture, out, rgb)) out.clear();
    return out;
}

std::string EncodePng(const Bitmap& picture, const RECT& part) {
    // Parts reaching outside the picture also give an empty result. The part (2, 1, 5, 3) passes
    // and copies columns 2 to 4 of rows 1 and 2 into a 3 by 2 bitmap.
    if (part.left < 0 || part.top < 0 || part.right > picture.width ||
        part.bottom > picture.height || part.left >= part.right || part.top >= part.bottom) {
        return {};
    }
    Bitmap cut;
    cut.width = part.right - part.left;
    cut.height = part.bottom - part.top;
    cut.pixels.reserve(static_cast<std::size_t>(cut.width) * cut.height);
    for (LONG y = part.top; y < part.bottom; ++y) {
        const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
        cut.pixels.insert(cut.pixels.end(), row + part.left, row + part.right);
    }
    return EncodePng(cut);
}

std::optional<Bitmap> DecodePng(std::string_view bytes) {
    if (!PlausibleHeader(bytes)) return std::nullopt;
    Reading reading{bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadBytes, &reading);
    std::optional<Bitmap> out;
    // cairo reports failure through the surface's status and not by returning null, so the surface
    // is destroyed on both paths.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        // Source rows lie `stride` bytes apart, which can exceed width × 4, while the bitmap's
        // rows follow each other without gaps.
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        Bitmap picture{width, height, {}};
        picture.pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
                // cairo's colours are premultiplied by alpha, so clearing the top byte leaves them
                // blended over black: half-transparent white, 0x80808080, becomes 0x00808080.
                picture.pixels[static_cast<std::size_t>(y) * width + x] = row[x] & 0x00FFFFFF;
            }
        }
        out = std::move(picture);
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace lumeno::win32
