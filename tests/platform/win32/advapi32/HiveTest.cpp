/*
 * Checks the registry hive's text form by building hives or texts, running them through Serialize
 * and Parse, and comparing keys and values. Sz and Dword build the raw little-endian bytes a value
 * holds, so a test can compare whole HiveValues after a round trip. The tables of bad texts pin
 * down which line a parse error names, and the limit tests cover depth, name length and copying.
 * Tests make their own hives, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "win32/advapi32/Hive.h"

namespace lumeno::win32 {
namespace {

// Makes a type 1 value with two bytes a character, low byte first, and two zero bytes for the NUL:
// u"a" becomes 61 00 00 00.
HiveValue Sz(std::u16string_view text) {
    HiveValue value{1, {}};
    for (char16_t c : text) {
        value.data.push_back(static_cast<BYTE>(c & 0xFF));
        value.data.push_back(static_cast<BYTE>(c >> 8));
    }
    value.data.insert(value.data.end(), {0, 0});
    return value;
}

// BYTE(n >> 8) keeps just the low eight bits of the shift, so 240 gives F0 00 00 00, lowest byte
// first.
HiveValue Dword(DWORD n) { return {4, {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)}}; }

TEST(Hive, WritesReadableText) {
    Hive hive;
    bool created = false;
    HiveKey& alarm = hive.Create({u"Software", u"Lumeno", u"루메노넷", u"ALARM"}, created);
    EXPECT_TRUE(created);
    alarm.SetValue(u"CFG", Sz(u"<PKT><ALARM>1</ALARM></PKT>"));
    alarm.SetValue(u"WW", Dword(240));
    // Has no values and no subkeys, so nothing below would imply it and it needs a line of its
    // own. It is made last yet written first, so the text does not follow the order of creation.
    hive.Create({u"Software", u"Empty"}, created);
    // Parents without values are implied by the keys below them.
    EXPECT_EQ(hive.Serialize(),
              "LUMENO REGISTRY 1\n"
              "[Software\\\\Empty]\n"
              "[Software\\\\Lumeno\\\\루메노넷\\\\ALARM]\n"
              "\"CFG\"=sz:\"<PKT><ALARM>1</ALARM></PKT>\"\n"
              "\"WW\"=dword:000000f0\n");
    const HiveParse parse = Hive::Parse(hive.Serialize());
    ASSERT_TRUE(parse.hive) << parse.error;
    // This key had no line in the text; Parse must make it on the way to ALARM.
    EXPECT_NE(parse.hive->Find({u"Software", u"Lumeno"}), nullptr);
}

TEST(Hive, EveryNameAndValueSurvivesTheText) {
    // Holds characters that could break a line-based text: quote, backslash, bracket, line ends,
    // controls and a NUL. The x keeps D800 and DC00 from forming a pair, so both stay lone
    // surrogates, while the emoji is a proper pair.
    const std::u16string awkward = std::u16string(u"q\"b\\s]n\nr\rt\t") + char16_t(1) +
                                   char16_t(0x7F) + char16_t(0xD800) + u"x" + char16_t(0xDC00) +
                                   u"😀" + char16_t(0);
    // Text without a NUL, of odd size or with no data must come back byte for byte, so a
    // terminator may be neither added nor dropped on the way. 4294967295 is the largest type a
    // DWORD can hold.
    const struct {
        const char* name;
        std::u16string valueName;
        HiveValue value;
    } cases[] = {
        {"text", u"CFG", Sz(u"<PKT></PKT>")},
        {"awkward text and name", awkward, Sz(awkward)},
        {"default value", u"", Sz(u"")},
        {"dword", u"N", Dword(0xFFFFFFFF)},
        {"text without its NUL", u"raw", {1, {'a', 0, 'b', 0}}},
        {"odd-sized text", u"odd", {1, {'a', 0, 'b'}}},
        {"empty REG_SZ data", u"none", {1, {}}},
        {"short dword", u"short", {4, {1, 2}}},
        {"binary", u"bin", {3, {0, 0xFF, 0x10}}},
        {"large type", u"t", {4294967295u, {7}}},
    };
    // Key names are everything but '\', which separates them.
    std::u16string keyName = awkward;
    std::erase(keyName, u'\\');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hive hive;
        bool created = false;
        hive.Create({keyName, u"k"}, created).SetValue(c.valueName, c.value);
        hive.root().SetValue(u"at root", Dword(1));
        const HiveParse parse = Hive::Parse(hive.Serialize());
        ASSERT_TRUE(parse.hive) << parse.error << "\n" << hive.Serialize();
        const HiveKey* key = parse.hive->Find({keyName, u"k"});
        ASSERT_NE(key, nullptr);
        ASSERT_NE(key->FindValue(c.valueName), nullptr);
        EXPECT_EQ(*key->FindValue(c.valueName), c.value);
        EXPECT_EQ(*parse.hive->root().FindValue(u"AT ROOT"), Dword(1));
        // Writing the parsed hive again must give the same text, which also catches differences
        // the lookups above do not ask about.
        EXPECT_EQ(parse.hive->Serialize(), hive.Serialize());
    }
}

TEST(Hive, NamesMatchWithoutRegardToCaseAndKeepTheirCase) {
    Hive hive;
    bool created = false;
    hive.Create({u"Software", u"Lumeno"}, created).SetValue(u"Cfg", Sz(u"a"));
    HiveKey& again = hive.Create({u"SOFTWARE", u"lumeno"}, created);
    EXPECT_FALSE(created);
    again.SetValue(u"CFG", Sz(u"b"));
    EXPECT_EQ(again.values().size(), 1u);
    // The new data replaced the old under the name first given, Cfg, not the later CFG.
    EXPECT_EQ(again.values().begin()->first, u"Cfg");
    EXPECT_EQ(*again.FindValue(u"cfg"), Sz(u"b"));
    EXPECT_EQ(hive.root().subkeys().begin()->first, u"Software");
    EXPECT_TRUE(again.DeleteValue(u"cFG"));
    EXPECT_FALSE(again.DeleteValue(u"CFG"));
}

TEST(Hive, HandWrittenTextIsRead) {
    // Mixes CRLF line ends, a comment, a blank line and a capital hex digit. Key A gets its own
    // line after its child, and A\b reopens A\B, so x and z end up in one key; hex(4) with four
    // bytes equals a dword.
    const HiveParse parse = Hive::Parse(
        "LUMENO REGISTRY 1\r\n"
        "; a comment\r\n"
        "\r\n"
        "[A\\\\B]\r\n"
        "\"x\"=dword:0000000A\r\n"
        "[a]\r\n"
        "\"y\"=sz:\"\\u00e9\"\r\n"
        "[A\\\\b]\r\n"
        "\"z\"=hex(4):01,00,00,00\r\n");
    ASSERT_TRUE(parse.hive) << parse.error;
    const HiveKey* b = parse.hive->Find({u"a", u"b"});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(*b->FindValue(u"x"), Dword(10));
    EXPECT_EQ(*b->FindValue(u"z"), Dword(1));
    EXPECT_EQ(*parse.hive->Find({u"A"})->FindValue(u"y"), Sz(u"é"));
}

TEST(Hive, DamagedTextIsRefusedWithTheLine) {
    const std::string head = "LUMENO REGISTRY 1\n";
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty file", "", "empty file"},
        {"other format", "REGEDIT4\n[A]\n", "line 1"},
        {"not UTF-8", head + "[A\xFF]\n", "not UTF-8"},
        {"value before any key", head + "\"x\"=dword:00000001\n", "line 2"},
        {"unterminated key", head + "[A\n", "line 2"},
        {"text after key", head + "[A] x\n", "line 2"},
        {"empty key name", head + "[A\\\\\\\\B]\n", "line 2"},
        {"unknown escape", head + "[A]\n\"x\\q\"=dword:00000001\n", "line 3"},
        {"short \\u", head + "[A]\n\"x\\u12\"=dword:00000001\n", "line 3"},
        {"bad dword", head + "[A]\n\"x\"=dword:1\n", "line 3"},
        {"dword with tail", head + "[A]\n\"x\"=dword:00000001 \n", "line 3"},
        {"unterminated text", head + "[A]\n\"x\"=sz:\"abc\n", "line 3"},
        {"bad hex byte", head + "[A]\n\"x\"=hex(3):0g\n", "line 3"},
        {"hex type too big", head + "[A]\n\"x\"=hex(4294967296):00\n", "line 3"},
        {"unknown type", head + "[A]\n\"x\"=multi:\"a\"\n", "line 3"},
        {"value named twice", head + "[A]\n\"x\"=dword:00000001\n\"X\"=dword:00000002\n", "line 4"},
        {"stray line", head + "[A]\nhello\n", "line 3"},
        {"cut in the middle", head + "[A]\n\"CFG\"=sz:\"<PKT></P", "line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HiveParse parse = Hive::Parse(c.text);
        EXPECT_FALSE(parse.hive);
        EXPECT_NE(parse.error.find(c.error), std::string::npos) << parse.error;
    }
}

// "[a\\\\a\\\\...]": a key `depth` levels deep, every name `name`.
std::string KeyLine(std::size_t depth, const std::string& name) {
    std::string line = "[";
    for (std::size_t i = 0; i < depth; ++i) line += (i > 0 ? "\\\\" : "") + name;
    return line + "]\n";
}

TEST(Hive, KeysBeyondWindowsLimitsMakeTheTextDamaged) {
    const std::string head = "LUMENO REGISTRY 1\n";
    const std::string longest(kMaxKeyNameLength, 'n');
    // The last row's name takes 256 characters in the text but 255 once \] is read as ], so the
    // limit applies to the unescaped name.
    const struct {
        const char* name;
        std::string text;
        const char* error;  // null: the text is read
    } cases[] = {
        {"512 levels", head + KeyLine(512, "a"), nullptr},
        {"513 levels", head + KeyLine(513, "a"), "line 2: key deeper than 512 levels"},
        {"100 000 levels", head + KeyLine(100000, "a"), "line 2: key deeper than 512 levels"},
        {"a name of 255 characters", head + KeyLine(2, longest), nullptr},
        {"a name of 256 characters", head + "[A]\n" + KeyLine(2, longest + "n"),
         "line 3: key name longer than 255 characters"},
        {"255 characters, one escaped", head + KeyLine(1, std::string(254, 'n') + "\\]"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HiveParse parse = Hive::Parse(c.text);
        if (c.error == nullptr) {
            EXPECT_TRUE(parse.hive) << parse.error;
        } else {
            EXPECT_FALSE(parse.hive);
            EXPECT_NE(parse.error.find(c.error), std::string::npos) << parse.error;
        }
    }
}

TEST(Hive, TheDeepestHiveCopiesAndWritesInTheSizeItIsRead) {
    // The longest path there is, with a value at its end and one halfway.
    const std::string longest(kMaxKeyNameLength, 'n');
    const std::string text = "LUMENO REGISTRY 1\n" + KeyLine(256, longest) +
                             "\"half\"=dword:00000001\n" + KeyLine(kMaxKeyDepth, longest) +
                             "\"end\"=dword:00000002\n";
    HiveParse parse = Hive::Parse(text);
    ASSERT_TRUE(parse.hive) << parse.error;
    // Destroying the source below shows that the copy owns its whole tree.
    const Hive copy = *parse.hive;
    parse.hive.reset();
    // Compares with == because EXPECT_EQ would print both texts, about 200 KB each, on a mismatch.
    EXPECT_TRUE(copy.Serialize() == text) << "written as read";
    const KeyPath deepest(kMaxKeyDepth, std::u16string(longest.begin(), longest.end()));
    ASSERT_NE(copy.Find(deepest), nullptr);
    EXPECT_EQ(*copy.Find(deepest)->FindValue(u"END"), Dword(2));
}

}  // namespace
}  // namespace lumeno::win32
