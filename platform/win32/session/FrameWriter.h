// Builds one frame of the desktop protocol: the body in little-endian fields, and the
// frame as it goes on the wire (a 32-bit little-endian body length, then the body).
//
// Thread: a value type, used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeno::win32 {

class FrameWriter {
public:
    void U8(std::uint8_t value);
    void U32(std::uint32_t value);
    void U64(std::uint64_t value);
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void I64(std::int64_t value) { U64(static_cast<std::uint64_t>(value)); }
    // A 32-bit byte count, then the bytes.
    void Bytes(std::string_view bytes);
    // A 32-bit count of UTF-16 code units, then the units.
    void Text(std::u16string_view text);

    const std::string& body() const { return body_; }
    // The length prefix and the body.
    std::string Frame() const;

private:
    std::string body_;
};

}  // namespace lumeno::win32
