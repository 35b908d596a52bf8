// The application's registry profile, in a prefix of the test's own.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "AfxTestSupport.h"

namespace lumeno::afx::test {
namespace {

// Writes profile values through the application object and reads them back through it, and in one
// test also straight from the registry. Before each test the environment is pointed at a fresh
// temporary directory, which is removed again afterwards, so no values carry over between tests. A
// test has to call SetRegistryKey before it can store anything.
class ProfileTest : public AfxTest {
protected:
    void SetUp() override {
        AfxTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumeno-afx-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
        // directory name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
        setenv("LUMENO_PREFIX", (temp_ / "prefix").c_str(), 1);
        setenv("LUMENO_SESSION_DIR", (temp_ / "session").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("LUMENO_PREFIX");
        unsetenv("LUMENO_SESSION_DIR");
        // With an error code, a failed removal does not throw and the base class is still torn
        // down.
        std::error_code ignored;
        std::filesystem::remove_all(temp_, ignored);
        AfxTest::TearDown();
    }

    CWinApp app{u"루메노넷"};

private:
    std::filesystem::path temp_;
};

TEST_F(ProfileTest, ValuesRoundTripUnderTheApplicationsKey) {
    app.SetRegistryKey(u"Lumeno");
    EXPECT_TRUE(app.WriteProfileInt(u"CHAT", u"XX", -5));
    EXPECT_TRUE(app.WriteProfileInt(u"CHAT", u"WW", 400));
    EXPECT_TRUE(app.WriteProfileString(u"ALARM", u"CFG", u"<PKT><ALARM>ON</ALARM></PKT>"));
    // Long enough, at 1200 bytes, to show a reader that cuts text off at a small fixed buffer.
    std::u16string longText(600, u'가');
    EXPECT_TRUE(app.WriteProfileString(u"ALARM", u"LONG", longText.c_str()));

    // The value is read back as unsigned, so -5 returns as 4294967291 until it is cast.
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"CHAT", u"XX", 0)), -5);
    EXPECT_EQ(app.GetProfileInt(u"chat", u"ww", 0), 400u) << "names are without regard to case";
    EXPECT_EQ(app.GetProfileString(u"ALARM", u"CFG", u"<PKT></PKT>"),
              u"<PKT><ALARM>ON</ALARM></PKT>");
    EXPECT_EQ(app.GetProfileString(u"ALARM", u"LONG"), longText);

    // Looks past the profile functions to check where and as what type the number is stored.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Lumeno\\루메노넷\\CHAT", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"WW", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 400u);
    RegCloseKey(key);
}

TEST_F(ProfileTest, MissingOrMistypedValuesGiveTheDefault) {
    app.SetRegistryKey(u"Lumeno");
    ASSERT_TRUE(app.WriteProfileString(u"Q5V", u"XX", u"1"));
    ASSERT_TRUE(app.WriteProfileInt(u"Q5V", u"NAME", 3));

    EXPECT_EQ(app.GetProfileInt(u"NOSECTION", u"XX", 1295), 1295u);
    EXPECT_EQ(app.GetProfileInt(u"Q5V", u"YY", 800), 800u);
    // The stored text is "1", so a result of 1 would mean that it had been converted.
    EXPECT_EQ(app.GetProfileInt(u"Q5V", u"XX", 7), 7u) << "text is no number";
    EXPECT_EQ(app.GetProfileString(u"Q5V", u"NAME", u"none"), u"none") << "a number is no text";
    EXPECT_EQ(app.GetProfileString(u"Q5V", u"MISSING"), u"");
}

TEST_F(ProfileTest, NullTextRemovesTheEntry) {
    app.SetRegistryKey(u"Lumeno");
    ASSERT_TRUE(app.WriteProfileString(u"ALARM", u"CFG", u"x"));
    EXPECT_TRUE(app.WriteProfileString(u"ALARM", u"CFG", nullptr));
    EXPECT_EQ(app.GetProfileString(u"ALARM", u"CFG", u"default"), u"default");
    // Without an entry name there is nothing to remove, and the call must report failure.
    EXPECT_FALSE(app.WriteProfileString(u"ALARM", nullptr, nullptr));
}

TEST_F(ProfileTest, WithoutRegistryKeyThereIsNoProfile) {
    // SetRegistryKey is deliberately not called here: writes must fail, and reads must give the
    // caller's default.
    EXPECT_FALSE(app.WriteProfileInt(u"CHAT", u"XX", 1));
    EXPECT_FALSE(app.WriteProfileString(u"CHAT", u"T", u"x"));
    EXPECT_EQ(app.GetProfileInt(u"CHAT", u"XX", 9), 9u);
    EXPECT_EQ(app.GetProfileString(u"CHAT", u"T", u"d"), u"d");
}

}  // namespace
}  // namespace lumeno::afx::test
