#include "net/ServiceRecordReader.h"

#include <algorithm>
#include <string_view>

#include "win32/Windows.h"

namespace {

constexpr std::string_view kOpen = "<PKT>";
constexpr std::string_view kClose = "</PKT>";

}  // namespace

void ServiceRecordReader::Append(const char* bytes, size_t count) {
    if (start_ > 0) {
        buffer_.erase(0, start_);
        searchFrom_ -= std::min(searchFrom_, start_);
        start_ = 0;
    }
    buffer_.append(bytes, count);
}

std::optional<std::u16string_view> ServiceRecordReader::TakeRecord() {
    const std::string_view kept(buffer_);
    while (kept.size() - start_ > 6) {
        // The ">" of the end must stand at index 6 or later: the end starts at index 1.
        const size_t from = std::max(searchFrom_, start_ + 1);
        const size_t end = kept.find(kClose, from);
        if (end == std::string_view::npos) {
            // An end may straddle the bytes still to come.
            searchFrom_ = std::max(from, kept.size() - (kClose.size() - 1));
            break;
        }
        const size_t after = end + kClose.size();
        if (after >= kept.size()) {
            searchFrom_ = end;  // complete once the byte after it has come
            break;
        }
        const std::string_view record = kept.substr(start_, after - start_);
        start_ = after + 1;
        searchFrom_ = start_;
        if (DecodeText(record)) return text_;
    }
    if (KeptBytes() > kLimit) Clear();
    return std::nullopt;
}

void ServiceRecordReader::Clear() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    text_.clear();
    text_.shrink_to_fit();
    start_ = 0;
    searchFrom_ = 0;
}

bool ServiceRecordReader::DecodeText(std::string_view record) {
    const size_t open = record.find(kOpen);
    if (open == std::string_view::npos) return false;
    std::string_view text = record.substr(open);
    text = text.substr(0, text.find('\0'));
    // UTF-8 never takes fewer bytes than UTF-16 units: one pass into room for the bytes.
    text_.resize(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          text_.data(), static_cast<int>(text_.size()));
    text_.resize(static_cast<size_t>(std::max(units, 0)));
    return true;
}
