/*
 * Splits appended bytes at zero bytes; start_ marks the first byte not yet taken and searched_ the
 * first not yet searched. After each Append, call TakeRecord until it gives nullopt, since the
 * limit is tested only then.
 */
#include "ClientRecordReader.h"

namespace lumeno::peers {

void ClientRecordReader::Append(const char* bytes, size_t count) {
    if (overflowed_) return;
    if (start_ > 0) {
        buffer_.erase(0, start_);
        // Both offsets move with the erased prefix: start_ 5 and searched_ 9 become 0 and 4.
        searched_ -= start_;
        start_ = 0;
    }
    buffer_.append(bytes, count);
}

std::optional<std::string> ClientRecordReader::TakeRecord() {
    while (!overflowed_) {
        const size_t end = buffer_.find('\0', searched_);
        if (end == std::string::npos) {
            searched_ = buffer_.size();
            overflowed_ = buffer_.size() - start_ > kLimit;
            return std::nullopt;
        }
        std::string record = buffer_.substr(start_, end - start_);
        start_ = searched_ = end + 1;
        if (!record.empty()) return record;
    }
    return std::nullopt;
}

}  // namespace lumeno::peers
