/*
 * Pins down how profile text is parsed and searched, without touching the disk: each case hands
 * bytes to IniFile::Parse and looks up one section and key with Find. The table covers names,
 * blanks, quotes, comments, line ends and damaged text in UTF-8, and a separate test builds UTF-16
 * input byte by byte.
 */
#include <gtest/gtest.h>

#include "win32/kernel32/IniFile.h"

namespace lumeno::win32 {
namespace {

// The file is a std::string, not a C string, because one case holds a NUL. A value of nullopt
// means the key is not found, which differs from a key found with an empty value.
struct IniCase {
    const char* name;
    std::string file;
    const char16_t* section;
    const char16_t* key;
    std::optional<std::u16string> value;
};

TEST(IniFile, FindsValuesByTheProfileRules) {
    const std::string bom = "\xEF\xBB\xBF";
    // Lookup stops at the first match on both levels: with two [Z] sections, a key present only in
    // the second is not found. The invalid-byte case splits its literal because a 'b' right after
    // \xFF would be taken as another hex digit. The NUL case passes its length, 12, since the
    // constructor would otherwise stop at the NUL and the rest of the line would never reach the
    // parser.
    const IniCase cases[] = {
        {"plain", "[ZINTRA]\nMUTEX=abc\n", u"ZINTRA", u"MUTEX", u"abc"},
        {"names without regard to case", "[zintra]\nmutex=abc\n", u"ZINTRA", u"MuTeX", u"abc"},
        {"blanks trimmed", "  [ ZINTRA ]  \n \t MUTEX \t=  a b  \t\n", u"ZINTRA", u"MUTEX", u"a b"},
        {"first key wins", "[Z]\nK=1\nK=2\n", u"Z", u"K", u"1"},
        {"first section only", "[Z]\nA=1\n[Z]\nK=2\n", u"Z", u"K", std::nullopt},
        {"other section", "[A]\nK=1\n[B]\nK=2\n", u"B", u"K", u"2"},
        {"key before any section", "K=1\n[Z]\n", u"Z", u"K", std::nullopt},
        {"missing section", "[A]\nK=1\n", u"Z", u"K", std::nullopt},
        {"missing key", "[Z]\nA=1\n", u"Z", u"K", std::nullopt},
        {"empty value", "[Z]\nK=\n", u"Z", u"K", u""},
        {"value with '='", "[Z]\nURL=http://h/tt?a=b\n", u"Z", u"URL", u"http://h/tt?a=b"},
        {"double quotes removed", "[Z]\nK=\" padded \"\n", u"Z", u"K", u" padded "},
        {"single quotes removed", "[Z]\nK='x'\n", u"Z", u"K", u"x"},
        {"unmatched quotes kept", "[Z]\nK=\"x'\n", u"Z", u"K", u"\"x'"},
        {"lone quote kept", "[Z]\nK=\"\n", u"Z", u"K", u"\""},
        {"inner quotes kept", "[Z]\nK=a\"b\"\n", u"Z", u"K", u"a\"b\""},
        {"comment line", "[Z]\n;K=1\nK=2\n", u"Z", u"K", u"2"},
        {"indented comment", "[Z]\n  ; K=1\n", u"Z", u"K", std::nullopt},
        {"';' inside a value stays", "[Z]\nK=a;b\n", u"Z", u"K", u"a;b"},
        {"line without '='", "[Z]\nK\nK=2\n", u"Z", u"K", u"2"},
        {"CRLF", "[Z]\r\nK=v\r\nL=w\r\n", u"Z", u"K", u"v"},
        {"lone CR", "[Z]\rK=v\rL=w", u"Z", u"L", u"w"},
        {"no final line end", "[Z]\nK=last", u"Z", u"K", u"last"},
        {"header without ']'", "[Z\nK=v\n", u"Z", u"K", u"v"},
        {"text after ']'", "[Z] trailing\nK=v\n", u"Z", u"K", u"v"},
        {"UTF-8 BOM", bom + "[Z]\nTIT=루메노넷\n", u"Z", u"TIT", u"루메노넷"},
        {"UTF-8 without BOM", "[Z]\nTIT=루메노넷\n", u"Z", u"TIT", u"루메노넷"},
        {"not UTF-8",
         "[Z]\nK=a\xFF"
         "b\n",
         u"Z", u"K", u"a\uFFFDb"},
        {"NUL ends the line", std::string("[Z]\nK=ab\0cd\n", 12), u"Z", u"K", u"ab"},
        {"empty file", "", u"Z", u"K", std::nullopt},
        {"long value kept whole", "[Z]\nK=" + std::string(5000, 'x') + "\n", u"Z", u"K",
         std::u16string(5000, u'x')},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IniFile::Parse(c.file).Find(c.section, c.key), c.value);
    }
}

TEST(IniFile, ReadsUtf16LittleEndianWithItsMark) {
    const std::u16string text = u"[ZINTRA]\r\nTIT=루메노넷\r\nWW=320\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        // Low byte first, as the FF FE mark announces: 'W' (0x0057) becomes 57 00, and '루'
        // (0xB8E8) becomes E8 B8.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    const IniFile file = IniFile::Parse(bytes);
    EXPECT_EQ(file.Find(u"ZINTRA", u"TIT"), u"루메노넷");
    EXPECT_EQ(file.Find(u"ZINTRA", u"WW"), u"320");
    // A final odd byte reads as one replacement character.
    EXPECT_EQ(IniFile::Parse(bytes + "[").Find(u"ZINTRA", u"WW"), u"320");
}

}  // namespace
}  // namespace lumeno::win32
