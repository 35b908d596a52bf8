/*
 * Turns RIFF bytes into a checked PCM format and an owned copy of the samples. Parse walks the
 * chunks, has ReadFormat check the first "fmt " chunk and keeps a view of the first "data" chunk
 * until both are known. Read16, Read32 and IsId check no bounds, so their callers test the length
 * first.
 */
#include "win32/winmm/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace lumeno::win32 {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::size_t kPlainFormatSize = 16;
constexpr std::size_t kExtensibleFormatSize = 40;
constexpr std::size_t kSubFormatOffset = 24;

std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) |
           (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}

bool IsId(std::span<const std::uint8_t> b, std::size_t at, const char* id) {
    return std::memcmp(b.data() + at, id, 4) == 0;
}

struct Format {
    std::uint16_t channels;
    std::uint32_t framesPerSecond;
    std::uint16_t bitsPerSample;
};

std::optional<Format> ReadFormat(std::span<const std::uint8_t> chunk) {
    if (chunk.size() < kPlainFormatSize) return std::nullopt;
    std::uint16_t tag = Read16(chunk, 0);
    if (tag == kFormatExtensible) {
        if (chunk.size() < kExtensibleFormatSize) return std::nullopt;
        // The extensible tag only points to the sub-format, whose first two bytes hold the actual
        // format tag.
        tag = Read16(chunk, kSubFormatOffset);
    }
    if (tag != kFormatPcm) return std::nullopt;
    const Format format{Read16(chunk, 2), Read32(chunk, 4), Read16(chunk, 14)};
    const std::uint16_t blockAlign = Read16(chunk, 12);
    const std::uint16_t bits = format.bitsPerSample;
    if (format.channels < 1 || format.channels > WaveFile::kMaxChannels) return std::nullopt;
    if (format.framesPerSecond < 1 || format.framesPerSecond > WaveFile::kMaxFramesPerSecond)
        return std::nullopt;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
    // 16-bit stereo must give 2 * 16 / 8 = 4. With the checks above, this also makes BytesPerFrame
    // at least 1, so Parse can divide by it.
    if (blockAlign != format.channels * bits / 8) return std::nullopt;
    return format;
}

}  // namespace

std::optional<WaveFile> WaveFile::Parse(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kHeader = 12;
    constexpr std::size_t kChunkHeader = 8;
    if (bytes.size() < kHeader || !IsId(bytes, 0, "RIFF") || !IsId(bytes, 8, "WAVE"))
        return std::nullopt;
    // The RIFF size leaves out the id and the size field itself, hence the 8. If the declared size
    // is too small for a chunk, the loop does not run and the result is empty.
    const std::size_t end = std::min<std::size_t>(bytes.size(), std::size_t{Read32(bytes, 4)} + 8);
    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    for (std::size_t at = kHeader; at + kChunkHeader <= end;) {
        const std::size_t size = Read32(bytes, at + 4);
        const std::size_t start = at + kChunkHeader;
        const std::span<const std::uint8_t> chunk =
            bytes.subspan(start, std::min(size, end - start));
        if (IsId(bytes, at, "fmt ") && !format) {
            format = ReadFormat(chunk);
            // A bad first format rejects the whole file, even if another "fmt " chunk follows.
            if (!format) return std::nullopt;
        } else if (IsId(bytes, at, "data") && !data) {
            data = chunk;
        }
        // Leaving before the addition keeps `at` from moving past the end on an oversized chunk.
        // Otherwise odd sizes skip a pad byte: a 5-byte chunk starting at 20 is followed by one at
        // 26.
        if (size >= end - start) break;
        at = start + size + (size & 1);
    }
    if (!format || !data) return std::nullopt;
    WaveFile wave;
    wave.channels_ = format->channels;
    wave.framesPerSecond_ = format->framesPerSecond;
    wave.bitsPerSample_ = format->bitsPerSample;
    // With 4-byte frames, 10 bytes of data are cut to 8.
    const std::size_t whole = data->size() - data->size() % wave.BytesPerFrame();
    wave.samples_.assign(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(whole));
    return wave;
}

}  // namespace lumeno::win32
