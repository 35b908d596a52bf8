#include "net/SendBacklog.h"

#include <algorithm>

void SendBacklog::Keep(const char* bytes, size_t count) {
    // What was sent is dropped before the buffer grows, so it never holds more than the
    // limit of waiting bytes.
    if (start_ > 0) {
        bytes_.erase(0, start_);
        start_ = 0;
    }
    bytes_.append(bytes, count);
}

void SendBacklog::Consume(size_t count) {
    start_ += std::min(count, size());
    if (start_ == bytes_.size()) Clear();
}

void SendBacklog::Clear() {
    bytes_.clear();
    start_ = 0;
}
