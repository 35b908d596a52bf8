/*
 * Pins down how a record of tagged fields is built, read, edited, encoded and shared between
 * threads. Most tests run a table of cases through one operation and compare the whole resulting
 * text, so a change to a neighbouring field shows up too. Fields are located by plain text search,
 * and many cases fix what that means for nested, repeated or unclosed tags. The last two tests run
 * edits on several threads at once and check afterwards that no field was lost, doubled or torn.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "packet/PacketText.h"

namespace {

using namespace std::string_literals;

// For failure messages only.
std::string Ascii(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

TEST(PacketText, Constructors) {
    EXPECT_EQ(PacketText(0).GetText(), u"<PKT><GBN>0</GBN></PKT>");
    EXPECT_EQ(PacketText(2005).GetText(), u"<PKT><GBN>2005</GBN></PKT>");
    EXPECT_EQ(PacketText(-1).GetText(), u"<PKT><GBN>-1</GBN></PKT>");
    EXPECT_EQ(PacketText(u"<PKT><A>5%</A></PKT>").GetText(), u"<PKT><A>5\uFF05</A></PKT>");
}

TEST(PacketText, TheTextConstructorTurnsEveryPercentSignFullWidthAndNothingElse) {
    // Units whose halves hold the byte of '%' (0x25) stay as they are, wherever they stand.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"%", u"\uFF05"},
        {u"%%a%", u"\uFF05\uFF05a\uFF05"},
        {u"\u2525\u25AC\uAC25\u2500", u"\u2525\u25AC\uAC25\u2500"},
        {u"\u2525%\uAC25%\u2525", u"\u2525\uFF05\uAC25\uFF05\u2525"},
        {u"\U0001F625%", u"\U0001F625\uFF05"},
        {std::u16string(1000, u'x') + u"%", std::u16string(1000, u'x') + u"\uFF05"},
        {u"", u""},
    };
    // The constructor and SetText are held to the same table, so the replacement has to stay
    // identical on both paths.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(PacketText(text).GetText(), expected) << Ascii(text);
        PacketText set(0);
        set.SetText(text);
        EXPECT_EQ(set.GetText(), expected) << Ascii(text);
    }
}

TEST(PacketText, ByteConstructorDecodesAnsiUpToTheFirstZero) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t count;
        std::u16string expected;
    };
    // Decoding stops at the byte count or at the first zero byte, whichever comes first:
    // "<A>\0<B>" with count 7 yields three characters. Each invalid byte becomes one U+FFFD.
    // Unlike the text constructor, this one leaves the percent sign alone.
    const Case cases[] = {
        {"percent stays", "<PKT>%</PKT>", 12, u"<PKT>%</PKT>"},
        {"UTF-8", "\xED\x95\x9C\xEA\xB8\x80", 6, u"\uD55C\uAE00"},
        {"count shorter than the text", "<PKT></PKT>", 5, u"<PKT>"},
        {"ends at a zero byte", "<A>\0<B>"s, 7, u"<A>"},
        {"zero count", "abc", 0, u""},
        {"zero first", "\0abc"s, 4, u""},
        {"invalid bytes", "a\xFF\xC0z", 4, u"a\uFFFD\uFFFDz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PacketText(c.bytes.data(), c.count).GetText(), c.expected) << c.name;
    }
    // A null pointer gives an empty record even when the count is not zero.
    EXPECT_EQ(PacketText(nullptr, 5).GetText(), u"");
}

TEST(PacketText, GetValue) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string tag;
        std::u16string expected;
    };
    // The default is returned when the opening or the closing tag is missing, not when the value
    // is empty. In the case with a close tag inside an earlier field, the first </A> stands before
    // <A>, and the result is an empty value rather than the default.
    const Case cases[] = {
        {"plain field", u"<PKT><GBN>5</GBN></PKT>", u"GBN", u"5"},
        {"missing field gives the default", u"<PKT><GBN>5</GBN></PKT>", u"CMD", u"def"},
        {"empty value is not the default", u"<PKT><A></A></PKT>", u"A", u""},
        {"missing close tag gives the default", u"<PKT><A>1</PKT>", u"A", u"def"},
        {"first of two fields", u"<PKT><A>1</A><A>2</A></PKT>", u"A", u"1"},
        {"nested field: up to the first close tag", u"<PKT><A><A>x</A></A></PKT>", u"A", u"<A>x"},
        {"close tag inside an earlier field", u"<PKT><B></A></B><A>1</A></PKT>", u"A", u""},
        {"longer tag with the same prefix", u"<PKT><GBNX>7</GBNX><GBN>5</GBN></PKT>", u"GBN", u"5"},
        {"only the longer tag", u"<PKT><GBNX>7</GBNX></PKT>", u"GBN", u"def"},
        {"tags are case-sensitive", u"<PKT><gbn>1</gbn></PKT>", u"GBN", u"def"},
        {"value holding tag-like text", u"<PKT><A>a<b>c</b></A></PKT>", u"A", u"a<b>c</b>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PacketText(c.text).GetValue(c.tag, u"def"), c.expected) << c.name;
    }
    EXPECT_EQ(PacketText(0).GetValue(u"CMD"), u"");
}

TEST(PacketText, GetNumberReadsLikeWcstol) {
    struct Case {
        std::u16string field;  // the whole field, or nothing for a missing one
        int expected;
    };
    // Commas are dropped before the number is read, so ", -7" becomes " -7" and gives -7. Leading
    // white space is skipped, reading stops at the first unit that does not fit, and values beyond
    // the int range are clamped to its ends. An existing field without digits gives 0, while a
    // missing one gives the caller's default of 77.
    const Case cases[] = {
        {u"<N>1,234</N>", 1234},
        {u"<N>1,2,3</N>", 123},
        {u"<N>12ab</N>", 12},
        {u"<N>-5</N>", -5},
        {u"<N>+8</N>", 8},
        {u"<N>  42</N>", 42},
        {u"<N>\t\r\n 9</N>", 9},
        {u"<N>, -7</N>", -7},
        {u"<N>abc</N>", 0},
        {u"<N>- 5</N>", 0},
        {u"<N></N>", 0},
        {u"", 77},
        {u"<N>2147483647</N>", INT_MAX},
        {u"<N>2147483648</N>", INT_MAX},
        {u"<N>99999999999999999999999999</N>", INT_MAX},
        {u"<N>-2147483648</N>", INT_MIN},
        {u"<N>-2147483649</N>", INT_MIN},
        {u"<N>-99999999999999999999999999</N>", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PacketText(u"<PKT>" + c.field + u"</PKT>").GetNumber(u"N", 77), c.expected)
            << Ascii(c.field);
    }
    // The default is returned as it is, even at the very end of the int range.
    EXPECT_EQ(PacketText(0).GetNumber(u"N", INT_MIN), INT_MIN);
    EXPECT_EQ(PacketText(0).GetNumber(u"N"), 0);
}

// One row of the edit table: the record text to start from, the calls to make on it and the whole
// text expected afterwards.
struct EditCase {
    const char* name;
    std::u16string before;
    std::function<void(PacketText&)> edit;
    std::u16string after;
};

TEST(PacketText, Edits) {
    // Setting a field reads its first value, removes every exact copy of that field and adds the
    // new one before the first </PKT>. For <A>1</A><A>2</A>, setting A to 3 therefore removes
    // <A>1</A>, keeps <A>2</A> and puts <A>3</A> last.
    const EditCase cases[] = {
        {"adds stand in order before the end", u"<PKT></PKT>",
         [](PacketText& p) {
             p.AddValue(u"A", u"1");
             p.AddNumber(u"B", -12);
         },
         u"<PKT><A>1</A><B>-12</B></PKT>"},
        {"add goes before the first end", u"<PKT></PKT></PKT>",
         [](PacketText& p) { p.AddValue(u"A", u"1"); }, u"<PKT><A>1</A></PKT></PKT>"},
        {"add without an end changes nothing", u"<PKT><A>1</A>",
         [](PacketText& p) {
             // Both adds look for </PKT> as the place to insert, and without it the record must
             // stay as it was.
             p.AddValue(u"B", u"2");
             p.AddNumber(u"C", 3);
         },
         u"<PKT><A>1</A>"},
        {"added values keep their percent sign", u"<PKT></PKT>",
         [](PacketText& p) { p.AddValue(u"A", u"5%"); }, u"<PKT><A>5%</A></PKT>"},
        {"set replaces only the first of two fields", u"<PKT><A>1</A><A>2</A></PKT>",
         [](PacketText& p) { p.SetValue(u"A", u"3"); }, u"<PKT><A>2</A><A>3</A></PKT>"},
        {"set removes every exact copy", u"<PKT><A>1</A><B>x</B><A>1</A></PKT>",
         [](PacketText& p) { p.SetValue(u"A", u"9"); }, u"<PKT><B>x</B><A>9</A></PKT>"},
        {"set moves the field to the end", u"<PKT><GBN>1</GBN><CMD>2</CMD></PKT>",
         [](PacketText& p) { p.SetNumber(u"GBN", 7); }, u"<PKT><CMD>2</CMD><GBN>7</GBN></PKT>"},
        {"set without an end loses the field", u"<PKT><A>1</A><B>2</B>",
         [](PacketText& p) {
             // Removal works without </PKT> but adding does not. The first call leaves
             // <PKT><B>2</B> and the second leaves <PKT>, so both fields are gone.
             p.SetValue(u"A", u"3");
             p.SetNumber(u"B", 4);
         },
         u"<PKT>"},
        {"remove takes copies inside other values", u"<PKT><A>1</A><B><A>1</A></B></PKT>",
         [](PacketText& p) { p.RemoveValue(u"A"); }, u"<PKT><B></B></PKT>"},
        {"remove of a missing tag changes nothing", u"<PKT><A></A></PKT>",
         [](PacketText& p) { p.RemoveValue(u"B"); }, u"<PKT><A></A></PKT>"},
        {"remove of an empty field", u"<PKT><A></A><B>1</B><A></A></PKT>",
         [](PacketText& p) { p.RemoveValue(u"A"); }, u"<PKT><B>1</B></PKT>"},
        {"remove of a nested field cuts at the first close tag", u"<PKT><A><A>x</A></A></PKT>",
         [](PacketText& p) { p.RemoveValue(u"A"); }, u"<PKT></A></PKT>"},
        {"remove does not rescan what it joined", u"<PKT><A>1</A><A><A>1</A>1</A></PKT>",
         [](PacketText& p) { p.RemoveValue(u"A"); }, u"<PKT><A>1</A></PKT>"},
        {"remove leaves longer tags", u"<PKT><GBNX>1</GBNX><GBN>1</GBN></PKT>",
         [](PacketText& p) { p.RemoveValue(u"GBN"); }, u"<PKT><GBNX>1</GBNX></PKT>"},
        {"set text replaces percent signs", u"<PKT></PKT>",
         [](PacketText& p) { p.SetText(u"<PKT><A>%%</A></PKT>"); },
         u"<PKT><A>\uFF05\uFF05</A></PKT>"},
    };
    for (const auto& c : cases) {
        // This constructor and SetText turn percent signs full width, whereas AddValue does not,
        // which is why the added 5% keeps its sign.
        PacketText p(c.before);
        c.edit(p);
        EXPECT_EQ(p.GetText(), c.after) << c.name;
    }
}

TEST(PacketText, SetValueOfTwoFieldsThenReadsTheSecond) {
    PacketText p(u"<PKT><A>1</A><A>2</A></PKT>");
    // The new field goes to the end, so the old second field becomes the first. A read straight
    // after the set therefore returns 2, not the 3 just written.
    p.SetValue(u"A", u"3");
    EXPECT_EQ(p.GetValue(u"A"), u"2");
}

TEST(PacketText, Contains) {
    const PacketText p(u"<PKT><STARTUP>1</STARTUP></PKT>");
    EXPECT_TRUE(p.Contains(u"STARTUP"));
    // Contains is a plain search for the text anywhere in the record, so the empty text is found,
    // while a null pointer counts as not found.
    EXPECT_TRUE(p.Contains(u""));
    EXPECT_FALSE(p.Contains(u"startup"));
    EXPECT_FALSE(p.Contains(nullptr));
}

TEST(PacketText, ToUtf8EndsWithTwoZeroBytes) {
    struct Case {
        std::u16string text;
        std::string bytes;  // without the two zero bytes
    };
    const Case cases[] = {
        {u"", ""},
        {u"<PKT></PKT>", "<PKT></PKT>"},
        {u"\uD55C\U0001F600", "\xED\x95\x9C\xF0\x9F\x98\x80"},
        {u"a\xD800z", "a\xEF\xBF\xBDz"},
        {u"a\0b"s, "a\0b"s},
    };
    for (const auto& c : cases) {
        size_t length = 0;
        const auto buffer = PacketText(c.text).ToUtf8(length);
        // The reported length includes the two closing zero bytes: "a\0b" is three bytes and gives
        // 5. The buffer is compared by that length, because reading it as a C string would stop at
        // the embedded zero.
        ASSERT_EQ(length, c.bytes.size() + 2) << c.bytes;
        EXPECT_EQ(std::string(buffer.get(), length), c.bytes + "\0\0"s);
    }
}

TEST(PacketText, CopyStartup) {
    struct Case {
        const char* name;
        std::u16string source;
        std::u16string destination;
        std::u16string after;
    };
    // The check for STARTUP is a search of the source's whole text, not of its tags. A source that
    // has the word only inside MSG passes it, reads an empty value and overwrites the
    // destination's 0 with nothing.
    const Case cases[] = {
        {"copies the field to the end", u"<PKT><STARTUP>1</STARTUP></PKT>",
         u"<PKT><STARTUP>0</STARTUP><GBN>1</GBN></PKT>",
         u"<PKT><GBN>1</GBN><STARTUP>1</STARTUP></PKT>"},
        {"source without it changes nothing", u"<PKT><GBN>2</GBN></PKT>",
         u"<PKT><STARTUP>0</STARTUP></PKT>", u"<PKT><STARTUP>0</STARTUP></PKT>"},
        {"a mere mention copies an empty value", u"<PKT><MSG>STARTUP</MSG></PKT>",
         u"<PKT><STARTUP>0</STARTUP></PKT>", u"<PKT><STARTUP></STARTUP></PKT>"},
    };
    for (const auto& c : cases) {
        const PacketText source(c.source);
        PacketText destination(c.destination);
        destination.CopyStartup(source);
        EXPECT_EQ(destination.GetText(), c.after) << c.name;
    }
    PacketText self(u"<PKT><STARTUP>1</STARTUP><A>2</A></PKT>");
    // Source and destination are the same record here, so the call must not block on a lock that
    // its own thread already holds. The value stays and the field moves to the end.
    self.CopyStartup(self);
    EXPECT_EQ(self.GetText(), u"<PKT><A>2</A><STARTUP>1</STARTUP></PKT>");
}

// Each thread owns one tag; every SetValue is one locked step, so no thread ever sees its
// own field missing or torn, and the record ends with each field exactly once.
TEST(PacketTextLocking, ConcurrentSetValueKeepsTheRecordWellFormed) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 300;
    PacketText p(0);
    std::vector<std::thread> threads;
    // Each thread counts in its own slot, and the slots are read after the joins, so the counters
    // need no lock.
    std::vector<int> mismatches(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            const std::u16string tag = u"T" + std::u16string(1, static_cast<char16_t>(u'0' + t));
            for (int i = 0; i < kRounds; ++i) {
                p.SetNumber(tag, i);
                // Rounds start at 0, so the default of -1 can never equal i, and a field that is
                // missing for a moment counts as a mismatch.
                if (p.GetNumber(tag, -1) != i) ++mismatches[t];
                // All threads share the tag X and may remove each other's copies. Every add is
                // followed by a removal on the same thread, and a removal takes all exact copies,
                // so none is left at the end.
                p.AddValue(u"X", u"-");
                p.RemoveValue(u"X");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;

    const std::u16string text = p.GetText();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(text.rfind(u"<PKT><GBN>0</GBN>", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 6), u"</PKT>");
    // Builds the decimal digits of the last round's number: 299 splits into 2, 9 and 9. This holds
    // while kRounds - 1 has exactly three digits.
    const std::u16string last = std::u16string(u"") +
                                static_cast<char16_t>(u'0' + (kRounds - 1) / 100) +
                                static_cast<char16_t>(u'0' + (kRounds - 1) / 10 % 10) +
                                static_cast<char16_t>(u'0' + (kRounds - 1) % 10);
    // Each final field, such as <T0>299</T0>, is 12 units long, so six threads give 23 + 72 = 95.
    // The exact total also exposes stale fields or fragments that the searches below would miss.
    size_t expectedLength = 23;  // "<PKT><GBN>0</GBN></PKT>"
    for (int t = 0; t < kThreads; ++t) {
        const std::u16string tag = u"T" + std::u16string(1, static_cast<char16_t>(u'0' + t));
        const std::u16string field = u"<" + tag + u">" + last + u"</" + tag + u">";
        const size_t at = text.find(field);
        EXPECT_NE(at, std::u16string::npos) << "thread " << t;
        EXPECT_EQ(text.find(field, at + 1), std::u16string::npos) << "thread " << t;
        expectedLength += field.size();
    }
    EXPECT_EQ(text.size(), expectedLength);
}

// CopyStartup holds the destination's lock and takes the source's: the copied value is
// always one the source really held, while both records change on other threads.
TEST(PacketTextLocking, CopyStartupWhileBothRecordsChange) {
    constexpr int kRounds = 400;
    PacketText source(u"<PKT><STARTUP>v0</STARTUP></PKT>");
    PacketText destination(0);
    int torn = 0;
    std::thread writer([&] {
        // The writer cycles through seven values, from vx to v followed by seven x. The differing
        // lengths make a mix of two values, or a cut one, easier to notice.
        for (int i = 0; i < kRounds; ++i)
            source.SetValue(u"STARTUP", u"v" + std::u16string(i % 7 + 1, u'x'));
    });
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) destination.SetNumber(u"CMD", i);
    });
    for (int i = 0; i < kRounds; ++i) {
        destination.CopyStartup(source);
        const std::u16string value = destination.GetValue(u"STARTUP", u"missing");
        // A whole value is either the initial v0 or one unit followed by nothing but x. The
        // default "missing" fails this test as well, so a lost field also counts as torn.
        if (value != u"v0" &&
            (value.size() < 2 || value.find_first_not_of(u'x', 1) != std::u16string::npos)) {
            ++torn;
        }
    }
    writer.join();
    other.join();
    EXPECT_EQ(torn, 0);
    // The last copy in the loop may be older than the writer's final value. One more copy after
    // both threads have ended makes the two records comparable.
    destination.CopyStartup(source);
    const std::u16string text = destination.GetText();
    // The first and the last opening tag are at the same place only if there are not two of them.
    EXPECT_EQ(text.find(u"<STARTUP>"), text.rfind(u"<STARTUP>"));
    EXPECT_EQ(destination.GetValue(u"STARTUP"), source.GetValue(u"STARTUP"));
}

}  // namespace
