// Takes the service's records out of the bytes received so far.
//
// The service sends each record as the UTF-8 text of a packet from "<PKT>" to "</PKT>",
// followed by one byte that is thrown away, whatever it is. A record ends at the first
// "</PKT>" whose ">" stands at index 6 or later of the bytes kept, once one more byte has
// come; its delivered text runs from its first "<PKT>" (bytes before it, such as a stray
// line break or zero byte, are left out) to its end, cut at a zero byte after "<PKT>",
// malformed UTF-8 becoming U+FFFD. A record without "<PKT>" is dropped.
//
// Bounds and cost: every byte is searched once (the search goes on where the last one
// stopped), so a long record arriving in small reads costs linear time. More than kLimit
// bytes kept without a complete record are discarded, and the stream goes on from the
// next record; records up to kLimit are always delivered.
//
// Thread: one thread at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class ServiceRecordReader {
public:
    static constexpr size_t kLimit = 4 * 1024 * 1024;

    void Append(const char* bytes, size_t count);
    // The text of the next complete record, valid until the next call, or nullopt when none
    // is complete (discarding the bytes kept when they are over the limit).
    std::optional<std::u16string_view> TakeRecord();
    void Clear();
    size_t KeptBytes() const { return buffer_.size() - start_; }

private:
    // Decodes the delivered text of one record into text_; false when it holds no "<PKT>".
    bool DecodeText(std::string_view record);

    std::string buffer_;
    size_t start_ = 0;       // first byte not yet taken out
    size_t searchFrom_ = 0;  // where the search for "</PKT>" goes on
    std::u16string text_;    // the last record's text, its room used again
};
