// The records the service sends in the benchmarks: GBN 2005 alerts of an exact size on
// the wire (the byte after "</PKT>" included), and a batch of them.
#pragma once

#include <algorithm>
#include <string>

namespace lumeno::bench {

inline std::string ServiceRecord(size_t wireSize) {
    const std::string head = "<PKT><GBN>2005</GBN><NMSG>";
    const std::string tail = "</NMSG></PKT>";
    return head + std::string(wireSize - head.size() - tail.size() - 1, 'm') + tail + '\0';
}

// About 256 KiB of records, at least one.
inline size_t RecordsPerBatch(size_t wireSize) { return std::max<size_t>(1, 262144 / wireSize); }

inline std::string Batch(size_t wireSize) {
    std::string batch;
    for (size_t i = 0; i < RecordsPerBatch(wireSize); ++i) batch += ServiceRecord(wireSize);
    return batch;
}

}  // namespace lumeno::bench
