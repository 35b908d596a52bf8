/*
 * Checks conversion between UTF-8 and UTF-16 over a table of byte strings. Lenient decoding is
 * compared for each row, strict decoding only for whether it yields a value, and well-formed rows
 * are encoded back to the same bytes.
 */
#include <gtest/gtest.h>

#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::win32 {
namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string lenient;  // Utf16FromUtf8
    bool wellFormed;
};

// The number of U+FFFD matters: E2 82 begins a possible sequence and gives one for both bytes,
// while ED A0 80 gives one for each of its three.
TEST(Utf8Convert, DecodesAndReplacesIllFormedBytes) {
    const Utf8Case cases[] = {
        {"ascii", "abc", u"abc", true},
        {"hangul", "\xEB\xA3\xA8\xEB\xA9\x94", u"루메", true},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"stray continuation", "a\x80z", u"a\uFFFDz", false},
        {"cut short", "a\xE2\x82", u"a\uFFFD", false},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", false},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"invalid lead", "\xFF", u"\uFFFD", false},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.lenient);
        EXPECT_EQ(Utf16FromUtf8Strict(c.utf8).has_value(), c.wellFormed);
        if (c.wellFormed) {
            EXPECT_EQ(Utf8FromUtf16(c.lenient), c.utf8);
        }
    }
}

TEST(Utf8Convert, UnpairedSurrogateEncodesAsReplacement) {
    // The expected literal is split because "b" is a hex digit and would otherwise be read as part
    // of \xBD.
    EXPECT_EQ(Utf8FromUtf16(std::u16string(u"a") + char16_t(0xD800) + u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace lumeno::win32
