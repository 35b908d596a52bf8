// The bytes of records the socket has not taken yet, in the order they were handed over,
// up to kLimit bytes.
//
// Thread: one thread at a time.
#pragma once

#include <cstddef>
#include <string>

class SendBacklog {
public:
    static constexpr size_t kLimit = 1024 * 1024;

    // Whether `count` more bytes fit beside what waits.
    bool Fits(size_t count) const { return size() + count <= kLimit; }
    void Keep(const char* bytes, size_t count);
    // The waiting bytes, oldest first.
    const char* data() const { return bytes_.data() + start_; }
    size_t size() const { return bytes_.size() - start_; }
    bool empty() const { return size() == 0; }
    // Forgets the first `count` waiting bytes (the socket took them).
    void Consume(size_t count);
    void Clear();

private:
    std::string bytes_;
    size_t start_ = 0;
};
