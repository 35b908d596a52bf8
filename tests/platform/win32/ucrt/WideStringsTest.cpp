// The C runtime's upper-casing in the "C" locale: only a-z change.
#include <gtest/gtest.h>

#include <string>

#include "win32/ucrt/WideStrings.h"

namespace {

TEST(WideStringsTest, UpperCasesOnlyLatinLettersInPlace) {
    char16_t text[] = u"q5v.exe-ärger-루메노-z";
    EXPECT_EQ(_wcsupr_s(text, std::size(text)), 0);
    EXPECT_EQ(std::u16string(text), u"Q5V.EXE-äRGER-루메노-Z");
}

TEST(WideStringsTest, RefusesWhatItCannotConvertSafely) {
    EXPECT_EQ(_wcsupr_s(nullptr, 4), EINVAL);
    char16_t unterminated[3] = {u'a', u'b', u'c'};
    // A size of zero leaves no room even for a terminator, so the buffer stays as it was.
    EXPECT_EQ(_wcsupr_s(unterminated, 0), EINVAL);
    EXPECT_EQ(unterminated[0], u'a');
    // No terminator lies within the three units, so the call fails and empties the string through
    // its first unit.
    EXPECT_EQ(_wcsupr_s(unterminated, std::size(unterminated)), EINVAL);
    EXPECT_EQ(unterminated[0], u'\0');
}

}  // namespace
