/*
 * Gathers fields in one body string and copies that string behind its length for the wire; every
 * integer wider than a byte is written by shifting, so the bytes do not depend on the host's byte
 * order.
 */
#include "win32/session/FrameWriter.h"

namespace lumeno::win32 {
namespace {

void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    // Lowest byte first: 0x0102 in two bytes becomes 02, then 01.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void FrameWriter::U8(std::uint8_t value) { body_.push_back(static_cast<char>(value)); }

void FrameWriter::U32(std::uint32_t value) { AppendLittleEndian(body_, value, 4); }

void FrameWriter::U64(std::uint64_t value) { AppendLittleEndian(body_, value, 8); }

void FrameWriter::Bytes(std::string_view bytes) {
    U32(static_cast<std::uint32_t>(bytes.size()));
    body_.append(bytes);
}

void FrameWriter::Text(std::u16string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    for (char16_t unit : text) AppendLittleEndian(body_, unit, 2);
}

std::string FrameWriter::Frame() const {
    std::string frame;
    frame.reserve(4 + body_.size());
    AppendLittleEndian(frame, body_.size(), 4);
    frame += body_;
    return frame;
}

}  // namespace lumeno::win32
