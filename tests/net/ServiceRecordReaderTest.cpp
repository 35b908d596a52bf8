// Taking the service's records out of the byte stream: where a record ends, what of it is
// delivered, what is dropped, and the bound on bytes kept without a complete record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ServiceRecordReader.h"

namespace {

using namespace std::string_literals;

// Drains the reader until it has no complete record left. Each text is copied into a string of its
// own, so the list does not depend on what the reader does next.
std::vector<std::u16string> TakeAll(ServiceRecordReader& reader) {
    std::vector<std::u16string> texts;
    while (auto text = reader.TakeRecord()) texts.emplace_back(*text);
    return texts;
}

struct StreamCase {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> delivered;
};

// The s suffix keeps zero bytes inside the literals. In the third case the '<' after the first end
// tag is swallowed as the byte after the end, and the next '<' begins the second record. In the
// case with a zero byte inside, the record still runs to its end tag, but the text stops at "ab"
// and "cd" is lost.
const StreamCase kStreams[] = {
    {"one record", "<PKT><GBN>1</GBN></PKT>\n"s, {u"<PKT><GBN>1</GBN></PKT>"}},
    {"two records", "<PKT>a</PKT>\0<PKT>b</PKT>\0"s, {u"<PKT>a</PKT>", u"<PKT>b</PKT>"}},
    {"the byte after the end is thrown away whatever it is",
     "<PKT>a</PKT><<PKT>b</PKT>>"s,
     {u"<PKT>a</PKT>", u"<PKT>b</PKT>"}},
    {"the end as the last byte waits", "<PKT>a</PKT>"s, {}},
    {"bytes before the start are left out", "\r\n<PKT>a</PKT>\n"s, {u"<PKT>a</PKT>"}},
    {"a stray zero byte before the start",
     "<PKT>a</PKT>\0\0<PKT>b</PKT>\0"s,
     {u"<PKT>a</PKT>", u"<PKT>b</PKT>"}},
    {"a record without a start is dropped, the next delivered",
     "<GBN>1</GBN></PKT>\0<PKT>b</PKT>\0"s,
     {u"<PKT>b</PKT>"}},
    {"a zero byte inside a record ends its text", "<PKT>ab\0cd</PKT>\0"s, {u"<PKT>ab"}},
    {"an end at the very start is no end", "</PKT>\n<PKT>a</PKT>\n"s, {u"<PKT>a</PKT>"}},
    {"UTF-8 text",
     "<PKT><NMSG>\xEC\x82\xBC\xEC\x84\xB1</NMSG></PKT>\0"s,
     {u"<PKT><NMSG>\uC0BC\uC131</NMSG></PKT>"}},
    {"malformed UTF-8 becomes replacement characters",
     "<PKT>\xFF\xC3</PKT>\0"s,
     {u"<PKT>\uFFFD\uFFFD</PKT>"}},
    {"values that look like tags stay",
     "<PKT><MSG>a<b>c</MSG></PKT>\0"s,
     {u"<PKT><MSG>a<b>c</MSG></PKT>"}},
};

class StreamTest : public ::testing::TestWithParam<StreamCase> {};

// Split in two reads at every position: each record is delivered once, in order.
TEST_P(StreamTest, RecordsSplitAtEveryBytePosition) {
    const StreamCase& c = GetParam();
    // The bounds are included: at 0 the first read is empty and at size() the second one is.
    for (size_t split = 0; split <= c.bytes.size(); ++split) {
        SCOPED_TRACE(split);
        ServiceRecordReader reader;
        reader.Append(c.bytes.data(), split);
        // Taking records between the two reads makes the reader carry an unfinished record, or an
        // end tag cut in half, over to the next Append.
        std::vector<std::u16string> delivered = TakeAll(reader);
        reader.Append(c.bytes.data() + split, c.bytes.size() - split);
        for (auto& text : TakeAll(reader)) delivered.push_back(text);
        EXPECT_EQ(delivered, c.delivered);
    }
}

TEST_P(StreamTest, ByteByByte) {
    const StreamCase& c = GetParam();
    ServiceRecordReader reader;
    std::vector<std::u16string> delivered;
    for (size_t i = 0; i < c.bytes.size(); ++i) {
        reader.Append(&c.bytes[i], 1);
        for (auto& text : TakeAll(reader)) delivered.push_back(text);
    }
    EXPECT_EQ(delivered, c.delivered);
}

// Test names may hold only letters, digits and underscores, so the rest is dropped: "UTF-8 text"
// becomes UTF8text. Two cases whose names differ only in dropped characters would clash. The cast
// is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Streams, StreamTest, ::testing::ValuesIn(kStreams), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    }
    return name;
});

TEST(ServiceRecordReaderTest, AnEndWaitsForTheByteAfterIt) {
    ServiceRecordReader reader;
    const std::string record = "<PKT><GBN>2005</GBN></PKT>";
    reader.Append(record.data(), record.size());
    EXPECT_FALSE(reader.TakeRecord());
    // All 26 bytes stay in the reader, although the end tag is already there.
    EXPECT_EQ(reader.KeptBytes(), record.size());
    reader.Append("\0", 1);
    EXPECT_EQ(reader.TakeRecord(), std::u16string_view(u"<PKT><GBN>2005</GBN></PKT>"));
    EXPECT_EQ(reader.KeptBytes(), 0u);
}

TEST(ServiceRecordReaderTest, BytesOverTheLimitWithoutAnEndAreDiscarded) {
    ServiceRecordReader reader;
    const std::string chunk(512, 'x');
    // The loop ends in one of two ways. If the reader discards its bytes, KeptBytes falls to 0 and
    // the break is needed, since 0 is under the limit and the loop would go on. If it keeps them
    // past the limit, the condition ends the loop and the check below fails.
    while (reader.KeptBytes() <= ServiceRecordReader::kLimit) {
        reader.Append(chunk.data(), chunk.size());
        EXPECT_FALSE(reader.TakeRecord());
        if (reader.KeptBytes() == 0) break;
    }
    EXPECT_EQ(reader.KeptBytes(), 0u);
    // The rest of the endless record ends in a record without a start; the next one counts.
    const std::string rest = "xxxxxx</PKT>\n<PKT><GBN>16</GBN></PKT>\n";
    reader.Append(rest.data(), rest.size());
    EXPECT_EQ(TakeAll(reader), (std::vector<std::u16string>{u"<PKT><GBN>16</GBN></PKT>"}));
}

TEST(ServiceRecordReaderTest, ARecordOfTheLimitsSizeIsDelivered) {
    std::string record = "<PKT><MSG>";
    // The opening tags take 10 bytes and the 12 subtracted here are the closing tags
    // "</MSG></PKT>", so the record comes to exactly kLimit bytes.
    record.append(ServiceRecordReader::kLimit - record.size() - 12, 'y');
    record += "</MSG></PKT>";
    ASSERT_EQ(record.size(), ServiceRecordReader::kLimit);
    // With the byte after the end the stream is kLimit + 1 bytes long, and the record must come
    // out all the same.
    record += '\0';
    ServiceRecordReader reader;
    std::vector<std::u16string> delivered;
    for (size_t at = 0; at < record.size(); at += 512) {
        reader.Append(record.data() + at, std::min<size_t>(512, record.size() - at));
        for (auto& text : TakeAll(reader)) delivered.push_back(text);
    }
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].size(), ServiceRecordReader::kLimit);
}

TEST(ServiceRecordReaderTest, ClearForgetsAPartialRecord) {
    ServiceRecordReader reader;
    reader.Append("<PKT>a</PK", 10);
    reader.Clear();
    // The count of 16 takes in both written zero bytes. Without the Clear, "T>" would complete the
    // end tag begun before and the record with "a" would be delivered as well.
    reader.Append("T>\0<PKT>b</PKT>\0", 16);
    EXPECT_EQ(TakeAll(reader), (std::vector<std::u16string>{u"<PKT>b</PKT>"}));
}

}  // namespace
