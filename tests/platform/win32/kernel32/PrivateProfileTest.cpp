/*
 * Checks reading strings and integers from an INI file through the Win32 profile calls. Each test
 * writes zintra.ini by its Linux path and reads it back by the Windows form of the same path, so
 * the path translation is exercised too. The cases fix how values are cut, unquoted, parsed and
 * replaced by defaults, and that a rewrite shows in the next read.
 */
#include <gtest/gtest.h>

#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/kernel32/PrivateProfile.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

using testing::KernelFixture;

class PrivateProfileTest : public KernelFixture {
protected:
    // The base SetUp runs first, before WinTemp is asked for a path. The result is kept in a
    // member because path() hands out a pointer into it.
    void SetUp() override {
        KernelFixture::SetUp();
        path_ = WinTemp("zintra.ini");
    }
    void Write(const std::string& text) { WriteBytes(temp() / "zintra.ini", text); }
    const char16_t* path() const { return path_.c_str(); }

    // GetPrivateProfileStringW into a buffer of `size` characters.
    std::pair<DWORD, std::u16string> Read(const char16_t* key, const char16_t* fallback,
                                          DWORD size) {
        // One extra character behind the stated size acts as a guard: if the call writes past
        // `size`, the '#' is gone.
        std::vector<WCHAR> buffer(size + 1, u'#');
        const DWORD copied =
            GetPrivateProfileStringW(u"ZINTRA", key, fallback, buffer.data(), size, path());
        EXPECT_EQ(buffer[size], u'#') << "wrote past the buffer";
        return {copied, std::u16string(buffer.data())};
    }

private:
    std::u16string path_;
};

// The count leaves out the terminator, so 600 characters in a buffer of 512 give 511, and a buffer
// of 601 is the smallest that holds them all. Enclosing quotes are dropped before the cut: size 4
// gives "quo". Defaults are cut the same way, lose trailing blanks, and count as empty when null.
TEST_F(PrivateProfileTest, StringsAreCutToTheBuffer) {
    Write("[ZINTRA]\nMUTEX=" + std::string(600, 'm') + "\nTIT=\"quoted\"\n");
    const struct {
        const char16_t* key;
        const char16_t* fallback;
        DWORD size;
        DWORD copied;
        std::u16string text;
    } cases[] = {
        {u"MUTEX", u"d", 512, 511, std::u16string(511, u'm')},
        {u"MUTEX", u"d", 601, 600, std::u16string(600, u'm')},
        {u"MUTEX", u"d", 1, 0, u""},
        {u"TIT", u"d", 512, 6, u"quoted"},
        {u"TIT", u"d", 4, 3, u"quo"},
        {u"MISSING", u"default", 512, 7, u"default"},
        {u"MISSING", u"default  \t", 512, 7, u"default"},
        {u"MISSING", u"default", 4, 3, u"def"},
        {u"MISSING", nullptr, 512, 0, u""},
    };
    for (const auto& c : cases) {
        // The label takes the first three characters of the key, so a key in this table must have
        // at least three.
        SCOPED_TRACE(std::to_string(c.size) + " " + std::string(c.key, c.key + 3));
        EXPECT_EQ(Read(c.key, c.fallback, c.size), std::make_pair(c.copied, c.text));
    }
}

// Both a missing file and an empty one give the default, here 13 characters long. Only the last
// error tells them apart: file not found against success.
TEST_F(PrivateProfileTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(Read(u"MUTEX", u"Lumeno.ZINTRA", 512),
              std::make_pair(DWORD{13}, std::u16string(u"Lumeno.ZINTRA")));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetPrivateProfileIntW(u"ZINTRA", u"WW", 240, path()), 240u);

    Write("");
    EXPECT_EQ(Read(u"MUTEX", u"Lumeno.ZINTRA", 512).second, u"Lumeno.ZINTRA");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

// A key that is present but holds no number gives 0, not the default of 240; only a missing key
// gives the default. Quotes and surrounding blanks are dropped, a sign must touch its digits, and
// reading stops at the first other character. Digits wrap modulo 2^32: 99999999999 - 23 *
// 4294967296 = 1215752191.
TEST_F(PrivateProfileTest, IntegersAreLeadingDecimalDigits) {
    const struct {
        const char* value;
        INT expected;
    } cases[] = {
        {"320", 320},
        {"12abc", 12},
        {"+7", 7},
        {"-5", -5},
        {"abc", 0},
        {"", 0},
        {"0x10", 0},
        {"\"42\"", 42},
        {"  8  ", 8},
        {"- 3", 0},
        // Beyond 32 bits the digits wrap around.
        {"4294967296", 0},
        {"4294967297", 1},
        {"-4294967297", -1},
        {"99999999999", 1215752191},
        {"-99999999999", -1215752191},
        {"42A94967297", 42},
        {"B4294967297", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Write(std::string("[ZINTRA]\nWW=") + c.value + "\n");
        // The call returns an unsigned value, so -5 arrives as 4294967291 and the cast turns it
        // back.
        EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntW(u"ZINTRA", u"WW", 240, path())),
                  c.expected);
    }
    EXPECT_EQ(GetPrivateProfileIntW(u"ZINTRA", u"HH", 300, path()), 300u);
}

// Both versions of the file have the same length, so a reader that kept the old content and
// compared sizes would miss the change. The default is 1, so the final 0 can come only from the
// new file.
TEST_F(PrivateProfileTest, SeesChangesToTheFileAtOnce) {
    Write("[ZINTRA]\nGPU=1\n");
    EXPECT_EQ(GetPrivateProfileIntW(u"ZINTRA", u"GPU", 1, path()), 1u);
    Write("[ZINTRA]\nGPU=0\n");
    EXPECT_EQ(GetPrivateProfileIntW(u"ZINTRA", u"GPU", 1, path()), 0u);
}

// A null key, which would ask for a list of keys, is refused with an empty string and an error.
TEST_F(PrivateProfileTest, RefusesEnumerationAndEmptyBuffers) {
    Write("[ZINTRA]\nK=v\n");
    // Filled beforehand so that the NUL at the front is known to come from the call.
    WCHAR buffer[8] = u"xxxxxxx";
    EXPECT_EQ(GetPrivateProfileStringW(u"ZINTRA", nullptr, u"d", buffer, 8, path()), 0u);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // With no room or no buffer there is nowhere to put even a terminator, so the call reports 0
    // characters.
    EXPECT_EQ(GetPrivateProfileStringW(u"ZINTRA", u"K", u"d", buffer, 0, path()), 0u);
    EXPECT_EQ(GetPrivateProfileStringW(u"ZINTRA", u"K", u"d", nullptr, 8, path()), 0u);
}

}  // namespace
}  // namespace lumeno::win32
