/*
 * Reads a frame's fields from the front of a byte view. Every read goes through Take, and the
 * first that asks for more than is left clears ok_ for good, so a caller can read a run of fields
 * and check once at the end.
 */
#include "win32/session/FrameReader.h"

namespace lumeno::win32 {

bool FrameReader::Take(std::size_t size, std::string_view& out) {
    if (!ok_ || size > rest_.size()) {
        ok_ = false;
        return false;
    }
    out = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return true;
}

std::uint64_t FrameReader::LittleEndian(int bytes) {
    std::string_view raw;
    // This 0 looks like a real zero; only ok_ tells them apart.
    if (!Take(static_cast<std::size_t>(bytes), raw)) return 0;
    std::uint64_t value = 0;
    // Starts at the last byte, the highest: 34 12 00 00 gives 0x1234.
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(raw[static_cast<std::size_t>(i)]);
    }
    return value;
}

std::uint8_t FrameReader::U8() { return static_cast<std::uint8_t>(LittleEndian(1)); }

std::uint32_t FrameReader::U32() { return static_cast<std::uint32_t>(LittleEndian(4)); }

std::uint64_t FrameReader::U64() { return LittleEndian(8); }

std::string FrameReader::Bytes() {
    const std::uint32_t size = U32();
    std::string_view raw;
    return Take(size, raw) ? std::string(raw) : std::string();
}

std::u16string FrameReader::Text() {
    const std::uint32_t count = U32();
    std::string_view raw;
    // Dividing the rest avoids overflow in doubling the count: with 5 bytes left, a count of 3
    // exceeds 2 and fails before anything is allocated.
    if (count > rest_.size() / 2 || !Take(std::size_t{count} * 2, raw)) {
        ok_ = false;
        return {};
    }
    std::u16string text(count, u'\0');
    for (std::size_t i = 0; i < count; ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                        (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    }
    return text;
}

std::uint32_t FrameReader::Count(std::size_t minimumSize) {
    const std::uint32_t count = U32();
    // With 40 bytes left and a minimum of 8, at most 5 items pass.
    if (ok_ && minimumSize > 0 && count > rest_.size() / minimumSize) ok_ = false;
    return ok_ ? count : 0;
}

}  // namespace lumeno::win32
