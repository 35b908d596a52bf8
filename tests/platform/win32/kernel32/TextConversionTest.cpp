/*
 * Checks the conversions between UTF-8 and UTF-16 behind MultiByteToWideChar and
 * WideCharToMultiByte. Decode and Encode wrap the usual two calls, a size query and then the
 * conversion, and the table tests go through them. Tests of counts, buffer limits and errors call
 * the functions directly, because they need control over sizes and the last error. A final test
 * compares every scalar value except NUL with iconv in both directions.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <string_view>

#include "win32/Windows.h"

namespace {

using namespace std::string_literals;

// The two ANSI code page ids are expected to behave as UTF-8, so the conversion tables run once
// for each id.
constexpr std::array<UINT, 3> kUtf8CodePages = {CP_UTF8, CP_ACP, CP_THREAD_ACP};

// Converts with a size query first, then into a buffer of exactly that size.
std::u16string Decode(UINT codePage, std::string_view bytes, DWORD flags = 0) {
    // The count is passed explicitly, so embedded NULs are converted and no terminator is added.
    // If the query fails it returns 0, and the result is an empty string.
    const int count = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), count, nullptr, 0);
    std::u16string out(static_cast<size_t>(needed), u'\0');
    const int written =
        MultiByteToWideChar(codePage, flags, bytes.data(), count, out.data(), needed);
    EXPECT_EQ(written, needed);
    return out;
}

// The counterpart of Decode: it asks for the size, converts into exactly that much room and checks
// that both calls agree. The two null arguments are the default character and its flag, which
// these code pages refuse.
std::string Encode(UINT codePage, std::u16string_view units, DWORD flags = 0) {
    const int count = static_cast<int>(units.size());
    const int needed =
        WideCharToMultiByte(codePage, flags, units.data(), count, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(needed), '\0');
    const int written = WideCharToMultiByte(codePage, flags, units.data(), count, out.data(),
                                            needed, nullptr, nullptr);
    EXPECT_EQ(written, needed);
    return out;
}

// Input and result are string objects because they carry a length; a plain pointer would end at
// the embedded NUL. The name appears only in failure messages.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

// Each ill-formed piece becomes one U+FFFD, and a piece is the longest run that could still begin
// a valid sequence. In E2 82 'z' the first two bytes fit, so they give one replacement and 'z'
// survives. After E0 the next byte must be at least A0, so E0 80 AF breaks at once and gives
// three. The same happens for ED followed by A0, which would encode a surrogate, and for F4
// followed by 90, which would pass U+10FFFF.
TEST(MultiByteToWideChar, DecodesUtf8AndReplacesEachIllFormedSubpart) {
    const DecodeCase cases[] = {
        {"ascii", "abc", u"abc"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xED\x95\x9C\xEA\xB8\x80", u"\uD55C\uAE00"},
        {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"embedded NUL is converted", "a\0b"s, u"a\0b"s},
        {"lone continuation byte", "\x80z", u"\uFFFDz"},
        {"truncated sequence is one replacement", "\xE2\x82z", u"\uFFFDz"},
        {"truncated at the end", "\xF0\x9F\x98", u"\uFFFD"},
        {"lead byte cut by another lead", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
        {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong four bytes", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"bytes never used", "\xF5\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const UINT codePage : kUtf8CodePages) {
        for (const auto& c : cases) {
            EXPECT_EQ(Decode(codePage, c.bytes), c.expected)
                << c.name << ", code page " << codePage;
        }
    }
}

// Uses string objects for the same reason as DecodeCase: the lengths must include embedded NULs.
struct EncodeCase {
    const char* name;
    std::u16string units;
    std::string expected;
};

// A surrogate without its partner becomes EF BF BD, the UTF-8 form of U+FFFD. The unit after a
// lone high surrogate is not swallowed: D83D followed by 'z' gives the replacement and then 'z'. A
// pair in the wrong order counts as two lone surrogates.
TEST(WideCharToMultiByte, EncodesUtf8AndReplacesLoneSurrogates) {
    const EncodeCase cases[] = {
        {"ascii", u"abc", "abc"},
        {"two bytes", u"\u00E9", "\xC3\xA9"},
        {"three bytes", u"\uD55C\uFFFF", "\xED\x95\x9C\xEF\xBF\xBF"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"embedded NUL is converted", u"a\0b"s, "a\0b"s},
        {"high surrogate at the end", u"a\xD800", "a\xEF\xBF\xBD"},
        {"lone low surrogate", u"\xDC00z", "\xEF\xBF\xBDz"},
        {"high surrogate before a non-surrogate", u"\xD83Dz", "\xEF\xBF\xBDz"},
        {"pair in the wrong order", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const UINT codePage : kUtf8CodePages) {
        for (const auto& c : cases) {
            EXPECT_EQ(Encode(codePage, c.units), c.expected)
                << c.name << ", code page " << codePage;
        }
    }
}

// With a negative count the source runs up to and including its NUL, and the result counts it:
// 'h', the accented letter and the terminator make 3 units from 4 bytes.
TEST(MultiByteToWideChar, NulTerminatedSourceCountsTheTerminator) {
    char16_t out[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0), 3);
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, out, 8), 3);
    EXPECT_EQ(std::u16string(out, 3), u"h\u00E9\0"s);
    // An explicit count adds no terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 2, out, 8), 2);
    // Any negative count means the same as -1, and success leaves the last error alone.
    for (int count : {-2, -2002, INT_MIN}) {
        SCOPED_TRACE(count);
        // A marker value, so that a call which touched the last error on success would be noticed.
        SetLastError(0xDEADBEEF);
        // Filling with 'x' proves that the NUL in the seventh place was written by the call.
        std::fill(std::begin(out), std::end(out), u'x');
        ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "foobar", count, out, 8), 7);
        EXPECT_EQ(std::u16string(out, 7), u"foobar\0"s);
        EXPECT_EQ(GetLastError(), 0xDEADBEEFu);
    }
}

// The same rules in the other direction, where the accented letter takes two bytes: 1 + 2 + 1 = 4.
// An explicit count of 2 gives two bytes and no terminator.
TEST(WideCharToMultiByte, NulTerminatedSourceCountsTheTerminator) {
    char out[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u00E9", -1, nullptr, 0, nullptr, nullptr), 4);
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u00E9", -1, out, 8, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(out, 4), "h\xC3\xA9\0"s);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", 2, out, 8, nullptr, nullptr), 2);
    for (int count : {-2, -2002, INT_MIN}) {
        SCOPED_TRACE(count);
        // Set again for each count, so that every round checks for itself that success leaves the
        // last error alone.
        SetLastError(0xDEADBEEF);
        std::fill(std::begin(out), std::end(out), 'x');
        ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, u"foobar", count, out, 8, nullptr, nullptr), 7);
        EXPECT_EQ(std::string(out, 7), "foobar\0"s);
        EXPECT_EQ(GetLastError(), 0xDEADBEEFu);
    }
}

TEST(MultiByteToWideChar, ReadsNothingPastTheGivenCount) {
    // The bytes after the count would complete the sequence; they must not be looked at.
    const char bytes[] = "\xE2\x82\xAC";
    char16_t out[4];
    // The three bytes together are U+20AC. With a count of 1 only the lead byte may be used, so
    // the result is a single replacement character.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, bytes, 1, out, 4), 1);
    EXPECT_EQ(out[0], u'\uFFFD');
}

// A buffer with a guard band behind the part handed to the call.
template <typename Unit>
struct GuardedBuffer {
    // None of the inputs in the tests using this buffer converts to this value, so a changed unit
    // reveals a write.
    static constexpr Unit kGuard = static_cast<Unit>(0x5A);
    GuardedBuffer() { data.fill(kGuard); }
    // `from` is the size that was given to the call; units before it may have been written and are
    // not checked.
    bool GuardIntact(size_t from) const {
        for (size_t i = from; i < data.size(); ++i) {
            if (data[i] != kGuard) return false;
        }
        return true;
    }
    std::array<Unit, 16> data;
};

// With the terminator, the three inputs need 4, 4 and 3 units but get 2, 2 and 1. In the second,
// one unit is left after 'a', which is where half a surrogate pair could be written.
TEST(MultiByteToWideChar, TooSmallBufferFailsWithoutWritingPastIt) {
    struct Case {
        const char* bytes;
        int size;
    };
    // A pair must not be split over the end of the buffer.
    for (const Case c :
         {Case{"abc", 2}, Case{"a\xF0\x9F\x98\x80", 2}, Case{"\xF0\x9F\x98\x80", 1}}) {
        GuardedBuffer<char16_t> buffer;
        // Cleared first, so that the error checked below must come from this call.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.bytes, -1, buffer.data.data(), c.size), 0)
            << c.bytes;
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_TRUE(buffer.GuardIntact(static_cast<size_t>(c.size))) << c.bytes;
    }
}

// "abc" needs 4 bytes and gets 3, so only the terminator lacks room. The second input needs 1 + 3
// + 1 = 5 and the third 4 + 1 = 5; with 3 bytes, each would have to cut a sequence short.
TEST(WideCharToMultiByte, TooSmallBufferFailsWithoutWritingPastIt) {
    struct Case {
        const char16_t* units;
        int size;
    };
    for (const Case c : {Case{u"abc", 3}, Case{u"a\uD55C", 3}, Case{u"\U0001F600", 3}}) {
        GuardedBuffer<char> buffer;
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, c.units, -1, buffer.data.data(), c.size, nullptr,
                                      nullptr),
                  0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_TRUE(buffer.GuardIntact(static_cast<size_t>(c.size)));
    }
}

// Holds the outcome of one call together with the last error it left, so that both can be checked
// later.
struct ErrorCase {
    const char* name;
    int result;
    DWORD error;
};

// Clears the last error, makes the call and saves the error at once. The tables below make all
// their calls while they are being built, so without this each call would overwrite the error of
// the one before.
template <typename Call>
ErrorCase Attempt(const char* name, Call call) {
    SetLastError(ERROR_SUCCESS);
    const int result = call();
    return {name, result, GetLastError()};
}

// Failure is a result of 0 together with the expected error; the name tells which row went wrong.
void ExpectFailure(const ErrorCase& c, DWORD error) {
    EXPECT_EQ(c.result, 0) << c.name;
    EXPECT_EQ(c.error, error) << c.name;
}

// Wrong arguments and an unsupported code page give ERROR_INVALID_PARAMETER, wrong flags give
// ERROR_INVALID_FLAGS, and bad text under MB_ERR_INVALID_CHARS gives ERROR_NO_UNICODE_TRANSLATION.
// Without that last flag, the same text would be converted with replacement characters.
TEST(MultiByteToWideChar, RejectsBadArgumentsAndFlags) {
    char16_t out[8];
    const std::pair<ErrorCase, DWORD> cases[] = {
        {Attempt("null source",
                 [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, out, 8); }),
         ERROR_INVALID_PARAMETER},
        {Attempt("zero count", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, out, 8); }),
         ERROR_INVALID_PARAMETER},
        {Attempt("negative size", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, out, -1); }),
         ERROR_INVALID_PARAMETER},
        {Attempt("size without buffer",
                 [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 8); }),
         ERROR_INVALID_PARAMETER},
        {Attempt("code page not installed",
                 [&] { return MultiByteToWideChar(949, 0, "a", 1, out, 8); }),
         ERROR_INVALID_PARAMETER},
        {Attempt("precomposed with UTF-8",
                 [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, out, 8); }),
         ERROR_INVALID_FLAGS},
        {Attempt("glyph characters with the ANSI code page",
                 [&] { return MultiByteToWideChar(CP_ACP, 0x4, "a", 1, out, 8); }),
         ERROR_INVALID_FLAGS},
        {Attempt("invalid input with MB_ERR_INVALID_CHARS",
                 [&] {
                     return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC0\xAF", 3, out,
                                                8);
                 }),
         ERROR_NO_UNICODE_TRANSLATION},
        {Attempt("truncated input with MB_ERR_INVALID_CHARS",
                 [&] {
                     return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xE2\x82", 2, out,
                                                8);
                 }),
         ERROR_NO_UNICODE_TRANSLATION},
    };
    for (const auto& [c, error] : cases) ExpectFailure(c, error);
}

// MB_PRECOMPOSED is accepted for the two ANSI ids but refused for CP_UTF8 in the test above. The
// flag check must therefore go by the id passed in, even though all three decode alike.
TEST(MultiByteToWideChar, AcceptsTheFlagsItDocuments) {
    EXPECT_EQ(Decode(CP_UTF8, "\xC3\xA9", MB_ERR_INVALID_CHARS), u"\u00E9");
    EXPECT_EQ(Decode(CP_ACP, "\xC3\xA9", MB_PRECOMPOSED | MB_ERR_INVALID_CHARS), u"\u00E9");
    EXPECT_EQ(Decode(CP_THREAD_ACP, "\xC3\xA9", MB_PRECOMPOSED), u"\u00E9");
}

// Mirrors the decoding test and adds the last two parameters: passing either a default character
// or the address of a flag is refused.
TEST(WideCharToMultiByte, RejectsBadArgumentsAndFlags) {
    char out[8];
    // Only its address matters here; the call is expected to fail, and the value is not read
    // afterwards.
    BOOL used = FALSE;
    const std::pair<ErrorCase, DWORD> cases[] = {
        {Attempt(
             "null source",
             [&] { return WideCharToMultiByte(CP_UTF8, 0, nullptr, 3, out, 8, nullptr, nullptr); }),
         ERROR_INVALID_PARAMETER},
        {Attempt(
             "zero count",
             [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 0, out, 8, nullptr, nullptr); }),
         ERROR_INVALID_PARAMETER},
        {Attempt(
             "negative size",
             [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, -1, nullptr, nullptr); }),
         ERROR_INVALID_PARAMETER},
        {Attempt("size without buffer",
                 [&] {
                     return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 8, nullptr, nullptr);
                 }),
         ERROR_INVALID_PARAMETER},
        {Attempt("default character",
                 [&] { return WideCharToMultiByte(CP_ACP, 0, u"a", 1, out, 8, "?", nullptr); }),
         ERROR_INVALID_PARAMETER},
        {Attempt("default character flag",
                 [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, nullptr, &used); }),
         ERROR_INVALID_PARAMETER},
        {Attempt("code page not installed",
                 [&] { return WideCharToMultiByte(949, 0, u"a", 1, out, 8, nullptr, nullptr); }),
         ERROR_INVALID_PARAMETER},
        {Attempt("composite check",
                 [&] {
                     return WideCharToMultiByte(CP_UTF8, 0x200, u"a", 1, out, 8, nullptr, nullptr);
                 }),
         ERROR_INVALID_FLAGS},
        {Attempt("lone surrogate with WC_ERR_INVALID_CHARS",
                 [&] {
                     return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, out,
                                                8, nullptr, nullptr);
                 }),
         ERROR_NO_UNICODE_TRANSLATION},
    };
    for (const auto& [c, error] : cases) ExpectFailure(c, error);
    // The strict flag rejects only lone surrogates; a proper pair still converts.
    EXPECT_EQ(Encode(CP_UTF8, u"\U0001F600", WC_ERR_INVALID_CHARS), "\xF0\x9F\x98\x80");
}

// Every scalar value, in both directions, against the C library's converter.
TEST(TextConversion, AgreesWithIconvOnEveryScalarValue) {
    std::u16string all;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are not scalar values, and strict conversion would refuse them.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x10000) {
            all.push_back(static_cast<char16_t>(c));
        } else {
            // Splits the 20 bits above 0x10000 into two halves of ten. For U+1F600 the rest is
            // F600: the upper half is 3D and gives D83D, the lower half is 200 and gives DE00.
            all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    // Naming the byte order makes iconv take the units as they lie in little-endian memory, with
    // no byte-order mark.
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Four bytes per unit is more than enough: a single unit needs at most 3, and a pair needs 4
    // for its two units.
    std::string expected(all.size() * 4, '\0');
    char* in = reinterpret_cast<char*>(all.data());
    size_t inLeft = all.size() * sizeof(char16_t);
    char* outPtr = expected.data();
    size_t outLeft = expected.size();
    ASSERT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    // iconv lowers outLeft by what it writes, so this trims the string to the bytes produced.
    expected.resize(expected.size() - outLeft);

    // Strict flags in both directions make an unexpected replacement a failure instead of silently
    // altered text.
    const std::string utf8 = Encode(CP_UTF8, all, WC_ERR_INVALID_CHARS);
    // Comparing inside EXPECT_TRUE keeps a failure from printing strings of over four million
    // bytes.
    EXPECT_TRUE(utf8 == expected);
    EXPECT_TRUE(Decode(CP_UTF8, expected, MB_ERR_INVALID_CHARS) == all);
}

}  // namespace
