// Takes the records a client sends out of its byte stream: each is UTF-8 text ended by
// zero bytes (the program sends two; empty pieces between zero bytes are skipped).
// Every byte is looked at once; more than kLimit bytes without a zero byte mark the client
// as misbehaving (Overflowed), and nothing more is taken.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lumeno::peers {

class ClientRecordReader {
public:
    static constexpr size_t kLimit = 1024 * 1024;

    void Append(const char* bytes, size_t count);
    std::optional<std::string> TakeRecord();
    bool Overflowed() const { return overflowed_; }

private:
    std::string buffer_;
    size_t start_ = 0;
    size_t searched_ = 0;
    bool overflowed_ = false;
};

}  // namespace lumeno::peers
