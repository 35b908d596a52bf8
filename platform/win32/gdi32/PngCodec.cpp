#include "win32/gdi32/PngCodec.h"

#include <cairo.h>

#include <cstring>

namespace lumeno::win32 {
namespace {

struct Reading {
    std::string_view bytes;
    std::size_t at = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reading = static_cast<Reading*>(closure);
    if (reading->bytes.size() - reading->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reading->bytes.data() + reading->at, length);
    reading->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The signature and the header chunk's size, read before any pixels are allotted.
bool PlausibleHeader(std::string_view bytes) {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
    if (bytes.substr(12, 4) != "IHDR") return false;
    const std::uint32_t width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20);
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

}  // namespace

std::string EncodePng(const Bitmap& picture) {
    std::string out;
    if (picture.width <= 0 || picture.height <= 0) return out;
    Bitmap copy = picture;  // cairo's surface wants writable pixels
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(copy.pixels.data()), CAIRO_FORMAT_RGB24, copy.width,
        copy.height, copy.width * 4);
    cairo_surface_write_to_png_stream(surface, WriteBytes, &out);
    cairo_surface_destroy(surface);
    return out;
}

std::string EncodePng(const Bitmap& picture, const RECT& part) {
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
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        Bitmap picture{width, height, {}};
        picture.pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
                picture.pixels[static_cast<std::size_t>(y) * width + x] = row[x] & 0x00FFFFFF;
            }
        }
        out = std::move(picture);
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace lumeno::win32
