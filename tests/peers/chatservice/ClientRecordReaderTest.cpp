// Records from a client: text ended by zero bytes, and the bound on a record without end.
#include <gtest/gtest.h>

#include <vector>

#include "chatservice/ClientRecordReader.h"

namespace lumeno::peers {
namespace {

using namespace std::string_literals;

// Cuts a client's byte stream into records, whatever pieces it arrives in. TakeAll empties the
// reader after an Append, since one piece may complete several records or none, and TakeRecord
// gives nothing once no complete record is left.
std::vector<std::string> TakeAll(ClientRecordReader& reader) {
    std::vector<std::string> records;
    while (auto record = reader.TakeRecord()) records.push_back(*record);
    return records;
}

TEST(ClientRecordReaderTest, RecordsEndAtZeroBytesAtAnySplit) {
    const std::string stream = "<PKT><GBN>17</GBN></PKT>\0\0<PKT><GBN>16</GBN></PKT>\0\0"s;
    // The cut also falls between the two zero bytes of a pair, and even then the second one must
    // not yield an empty record.
    for (size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        ClientRecordReader reader;
        reader.Append(stream.data(), split);
        std::vector<std::string> records = TakeAll(reader);
        reader.Append(stream.data() + split, stream.size() - split);
        for (auto& r : TakeAll(reader)) records.push_back(r);
        EXPECT_EQ(records, (std::vector<std::string>{"<PKT><GBN>17</GBN></PKT>",
                                                     "<PKT><GBN>16</GBN></PKT>"}));
    }
}

TEST(ClientRecordReaderTest, TooLongWithoutAnEndMarksTheClient) {
    ClientRecordReader reader;
    const std::string chunk(64 * 1024, 'x');
    // Here sent counts the bytes already appended, so exactly kLimit bytes are still accepted and
    // the first chunk beyond that sets the mark.
    for (size_t sent = 0; sent <= ClientRecordReader::kLimit; sent += chunk.size()) {
        EXPECT_FALSE(reader.Overflowed());
        reader.Append(chunk.data(), chunk.size());
        EXPECT_FALSE(reader.TakeRecord());
    }
    EXPECT_TRUE(reader.Overflowed());
    // An end that comes after the overflow does not turn the text into a record.
    reader.Append("\0", 1);
    EXPECT_FALSE(reader.TakeRecord());
}

}  // namespace
}  // namespace lumeno::peers
