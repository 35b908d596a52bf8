// The session's record extraction with fuzzer-chosen records and read sizes: every record
// the service completes ("</PKT>" and the byte after it arrived) is delivered exactly once,
// in order, with its text from "<PKT>" on; records without "<PKT>" are dropped; bytes before
// "<PKT>" (zero bytes among them) are left out; nothing crashes or reads out of bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "net/ServiceRecordReader.h"
#include "win32/Windows.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Breaks every occurrence of `marker` (by its 'T'), so that the piece cannot hold one.
std::string Without(std::string text, const std::string& marker) {
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        text[at + marker.size() - 2] = 'X';
    }
    return text;
}

std::u16string Decoded(const std::string& bytes) {
    std::u16string text(bytes.size(), u'\0');
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                          text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(units));
    return text;
}

struct Sent {
    std::u16string text;
    size_t completeAt;  // the stream length at which the record is complete
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::string stream;
    std::vector<Sent> sent;
    const int records = in.ConsumeIntegralInRange<int>(1, 32);
    for (int i = 0; i < records; ++i) {
        const bool dropped = in.ConsumeBool();
        std::string prefix = Without(Without(in.ConsumeRandomLengthString(16), "</PKT>"), "<PKT>");
        std::string body = Without(in.ConsumeRandomLengthString(96), "</PKT>");
        const char after = in.ConsumeIntegral<char>();
        if (dropped) {
            // Neither end nor start in it, not even where its pieces meet.
            stream += Without(Without(prefix + body, "</PKT>"), "<PKT>") + "</PKT>" + after;
            continue;
        }
        for (char& c : body) {
            if (c == '\0') c = '\x01';  // a zero byte would end the text early
        }
        const std::string record = "<PKT>" + body + "</PKT>";
        stream += prefix + record + after;
        sent.push_back({Decoded(record), stream.size()});
    }
    // The stream may end anywhere, a record cut short.
    const size_t cut =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(0, stream.size()) : stream.size();

    ServiceRecordReader reader;
    std::vector<std::u16string> delivered;
    size_t at = 0;
    for (unsigned step = 0; at < cut; ++step) {
        const size_t chosen = in.remaining_bytes() > 0 ? in.ConsumeIntegralInRange<size_t>(1, 600)
                                                       : 1 + (step * 37) % 512;
        const size_t count = std::min(chosen, cut - at);
        reader.Append(stream.data() + at, count);
        at += count;
        while (auto text = reader.TakeRecord()) delivered.emplace_back(*text);
        // Nothing is delivered before it is complete.
        size_t complete = 0;
        while (complete < sent.size() && sent[complete].completeAt <= at) ++complete;
        Require(delivered.size() == complete);
    }
    for (size_t i = 0; i < delivered.size(); ++i) Require(delivered[i] == sent[i].text);
    return 0;
}
