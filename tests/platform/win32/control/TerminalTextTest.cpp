#include <gtest/gtest.h>

#include "win32/control/TerminalText.h"

namespace lumeno::win32 {
namespace {

TEST(TerminalTextTest, OnlyVisibleCharactersReachTheTerminal) {
    const struct {
        const char* name;
        // The NUL case passes its length, as the string would otherwise end at the NUL; lone
        // surrogates are given as code units because a literal cannot hold them.
        std::u16string text;
        // Escapes have at least four hex digits. U+E0001 arrives as a surrogate pair and must give
        // one escape, not two.
        std::string printed;
    } cases[] = {
        {"plain", u"LumenoNet", R"("LumenoNet")"},
        {"Hangul and an emoji", u"루메노넷 😀", "\"루메노넷 😀\""},
        {"quote and backslash", u"a\"b\\c", R"("a\"b\\c")"},
        {"C0 controls and DEL", u"\x1b[2J\n\t\x7f", R"("\u{001B}[2J\u{000A}\u{0009}\u{007F}")"},
        {"a NUL", std::u16string(u"a\0b", 3), R"("a\u{0000}b")"},
        {"C1 controls", u"\u0085\u009b", R"("\u{0085}\u{009B}")"},
        {"bidirectional overrides and isolates", u"\u202e\u202a\u2066\u2069",
         R"("\u{202E}\u{202A}\u{2066}\u{2069}")"},
        {"zero-width and byte order mark", u"\u200b\u200d\ufeff\u00ad",
         R"("\u{200B}\u{200D}\u{FEFF}\u{00AD}")"},
        {"line and paragraph separators", u"a\u2028b\u2029", R"("a\u{2028}b\u{2029}")"},
        {"a format character beyond the BMP", u"\U000E0001x", R"("\u{E0001}x")"},
        {"unpaired surrogates", std::u16string{0xD800, u'x', 0xDC00}, R"("\u{D800}x\u{DC00}")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TerminalText::Quoted(c.text), c.printed);
    }
}

}  // namespace
}  // namespace lumeno::win32
