// Reads the fields of one frame body of the desktop protocol. Any bytes give a defined
// result: a read that would go past the end, or a count larger than what is left, fails
// the reader for good and yields zero or empty values, so a decoder reads its fields and
// looks at ok() once at the end.
//
// Thread: a value type over borrowed bytes, which must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumeno::win32 {

class FrameReader {
public:
    explicit FrameReader(std::string_view body) : rest_(body) {}

    std::uint8_t U8();
    std::uint32_t U32();
    std::uint64_t U64();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
    bool Flag() { return U8() != 0; }
    std::string Bytes();
    std::u16string Text();
    // A count of elements that take at least `minimumSize` bytes each: fails when the
    // rest of the body cannot hold that many.
    std::uint32_t Count(std::size_t minimumSize);

    bool ok() const { return ok_; }
    // Every byte read and nothing failed: a well-formed body.
    bool Complete() const { return ok_ && rest_.empty(); }

private:
    bool Take(std::size_t size, std::string_view& out);
    std::uint64_t LittleEndian(int bytes);

    std::string_view rest_;
    bool ok_ = true;
};

}  // namespace lumeno::win32
