/*
 * Checks how CefString converts text between UTF-8 and UTF-16. Two tables drive the parameterized
 * tests: well-formed text must survive in both directions, while malformed UTF-8 is checked one
 * way, since its original bytes cannot be recovered. The plain tests add lone surrogates, null
 * pointers and comparison across the two forms.
 */
#include <gtest/gtest.h>

#include <string>

#include "cef/CefString.h"

namespace {

struct Conversion {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class CefStringRoundTrip : public ::testing::TestWithParam<Conversion> {};

TEST_P(CefStringRoundTrip, Utf8AndUtf16ConvertBothWays) {
    const auto& c = GetParam();
    EXPECT_EQ(CefString(c.utf8).ToString16(), c.utf16);
    EXPECT_EQ(CefString(c.utf16).ToString(), c.utf8);
}

// The name of an entry becomes part of the test's name, so it must be unique and hold letters and
// digits only. U+1F600 takes four bytes in UTF-8 and a surrogate pair in UTF-16, which covers text
// beyond one unit.
INSTANTIATE_TEST_SUITE_P(
    Texts, CefStringRoundTrip,
    ::testing::Values(Conversion{"Empty", "", u""},
                      Conversion{"Ascii", "<PKT>a</PKT>", u"<PKT>a</PKT>"},
                      Conversion{"Hangul", "\xEB\xA3\xA8\xEB\xA9\x94\xEB\x85\xB8",
                                 u"\uB8E8\uBA54\uB178"},
                      Conversion{"TwoByte", "\xC3\xA9", u"\u00E9"},
                      Conversion{"OutsideBmp", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
                      Conversion{"Highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"}),
    [](const auto& info) { return info.param.name; });

struct Malformed {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class CefStringMalformedUtf8 : public ::testing::TestWithParam<Malformed> {};

// Every malformed byte becomes U+FFFD and the text around it survives.
TEST_P(CefStringMalformedUtf8, BecomesReplacementCharacters) {
    EXPECT_EQ(CefString(GetParam().utf8).ToString16(), GetParam().utf16);
}

// Replacement goes by byte, not by sequence: the cut-off E3 81 gives two U+FFFD, and the encoded
// surrogate ED A0 80 gives three. In C3 followed by z, the z is no continuation byte and is kept.
INSTANTIATE_TEST_SUITE_P(
    Bytes, CefStringMalformedUtf8,
    ::testing::Values(Malformed{"TruncatedAtEnd", "ab\xE3\x81", u"ab\uFFFD\uFFFD"},
                      Malformed{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
                      Malformed{"LeadWithoutContinuation", "\xC3z", u"\uFFFDz"},
                      Malformed{"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      Malformed{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      Malformed{"AboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Malformed{"InvalidLead", "\xFF!", u"\uFFFD!"}),
    [](const auto& info) { return info.param.name; });

TEST(CefStringTest, LoneSurrogatesBecomeReplacementCharactersInUtf8) {
    const std::u16string text{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    // EF BF BD is U+FFFD in UTF-8. The literal is split because a b straight after \xBD would be
    // read as another hex digit.
    EXPECT_EQ(CefString(text).ToString(),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(CefStringTest, NullPointersAreEmptyAndTextComparesAcrossForms) {
    // The casts pick the constructor, as a bare nullptr would fit both pointer types.
    EXPECT_TRUE(CefString(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(CefString(static_cast<const char16_t*>(nullptr)).empty());
    const CefString name = "jsPacket";
    EXPECT_TRUE(name == u"jsPacket");
    EXPECT_TRUE(name == "jsPacket");
    EXPECT_FALSE(name == "jspacket");
    // Relies on the implicit conversion to a UTF-16 string.
    const std::u16string asText = name;
    EXPECT_EQ(asText, u"jsPacket");
    EXPECT_EQ(name.length(), 8u);
    EXPECT_EQ(std::u16string(name.c_str()), u"jsPacket");
}

}  // namespace
