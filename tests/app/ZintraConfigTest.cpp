/*
 * Runs the getters of a configuration object against small ini files and compares what they
 * return. One table pairs each key with its getter, its default and an overriding value, and the
 * same table drives the tests for an empty file, a missing file and a file that sets every key.
 * The remaining tests cover what a table row can't show: hosts derived from other keys, the length
 * limit, matching without regard to case, and two files read side by side.
 */
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "app/ZintraConfig.h"
#include "platform/win32/kernel32/KernelFixture.h"

namespace {

using ZintraConfigTest = lumeno::win32::testing::KernelFixture;
using Value = std::variant<int, std::u16string>;

struct Key {
    const char* name;
    // Holds a pointer to a const getter; calling it with a config runs the getter on that object
    // and turns its int or string result into a Value, so one table serves both kinds.
    std::function<Value(const ZintraConfig&)> read;
    Value fallback;    // with an empty file
    // Pasted into the file as it stands, so numbers are text here too: "320" is written and the
    // int 320 is expected back.
    const char* text;  // what the overriding file sets
    // Must hold the same alternative as the getter's result, because variants holding different
    // alternatives compare unequal.
    Value overridden;
};

const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {"MUTEX", &ZintraConfig::MutexName, u"Lumeno.ZINTRA", "Other.ZINTRA", u"Other.ZINTRA"},
        {"TIT", &ZintraConfig::Title, u"루메노넷", "시험", u"시험"},
        {"URL", &ZintraConfig::MainChatUrl, u"http://127.0.0.1/tt", "http://data.example/tt",
         u"http://data.example/tt"},
        {"WW", &ZintraConfig::MainChatWidth, 240, "320", 320},
        {"HH", &ZintraConfig::MainChatHeight, 300, "480", 480},
        {"EXEFILE", &ZintraConfig::TraderExeFile, u"q5v.exe", "trader.exe", u"trader.exe"},
        {"EXEDIR", &ZintraConfig::TraderExeFolder, u"q5v", "bin", u"bin"},
        {"MTX", &ZintraConfig::TraderMutexPrefix, u"Q5VFORLUMENO", "MTXTEST", u"MTXTEST"},
        {"WINNAME", &ZintraConfig::TraderWindowPrefix, u"Q5V TRADER", "Trader Window",
         u"Trader Window"},
        {"GPU", &ZintraConfig::Gpu, 1, "0", 0},
        {"DEVSHOW", &ZintraConfig::DevShow, 0, "2", 2},
        {"SERVER", &ZintraConfig::ChatHost, u"127.0.0.1", "chat.example", u"chat.example"},
        {"PORT", &ZintraConfig::SessionPort, 8087, "18087", 18087},
        {"WEBPORT", &ZintraConfig::WebPort, 80, "18080", 18080},
        {"DATAHOST", &ZintraConfig::DataHost, u"127.0.0.1", "data.example", u"data.example"},
        {"UPDATEHOST", &ZintraConfig::UpdateHost, u"127.0.0.1", "update.example:8000",
         u"update.example:8000"},
    };
    return keys;
}

TEST_F(ZintraConfigTest, EmptyFileGivesTheDefaults) {
    WriteBytes(temp() / "zintra.ini", "");
    const ZintraConfig config(WinTemp("zintra.ini"));
    for (const Key& key : Keys()) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(key.read(config), key.fallback);
    }
    // Port 80 is left out of the address; with WEBPORT=18080 the later test expects it written
    // out.
    EXPECT_EQ(config.ChatServiceAddress(), u"http://127.0.0.1/");
}

TEST_F(ZintraConfigTest, MissingFileGivesTheDefaults) {
    const ZintraConfig config(WinTemp("zintra.ini"));
    for (const Key& key : Keys()) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(key.read(config), key.fallback);
    }
}

TEST_F(ZintraConfigTest, EveryKeyCanBeSet) {
    std::string file = "[ZINTRA]\n";
    // All keys share one section, and the overriding values differ from their defaults and from
    // one another, so a getter that read the wrong key would show.
    for (const Key& key : Keys()) file += std::string(key.name) + "=" + key.text + "\n";
    WriteBytes(temp() / "zintra.ini", file);
    const ZintraConfig config(WinTemp("zintra.ini"));
    for (const Key& key : Keys()) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(key.read(config), key.overridden);
    }
    EXPECT_EQ(config.ChatServiceAddress(), u"http://chat.example:18080/");
}

TEST_F(ZintraConfigTest, HostDefaultsFollowTheChatService) {
    // DATAHOST, UPDATEHOST and URL are left unset, so their values are built from SERVER and
    // WEBPORT.
    WriteBytes(temp() / "zintra.ini", "[ZINTRA]\nSERVER=chat.example\nWEBPORT=18080\n");
    const ZintraConfig config(WinTemp("zintra.ini"));
    EXPECT_EQ(config.DataHost(), u"chat.example:18080");
    EXPECT_EQ(config.UpdateHost(), u"chat.example:18080");
    EXPECT_EQ(config.MainChatUrl(), u"http://chat.example:18080/tt");
    // WEBPORT does not touch the session port, which has a key of its own.
    EXPECT_EQ(config.SessionPort(), 8087);
}

TEST_F(ZintraConfigTest, LongTextIsCutTo511Characters) {
    // 600 characters are 89 more than are kept. They are all alike, so the test fixes the length,
    // not which end is cut.
    const std::string value(600, 'u');
    WriteBytes(temp() / "zintra.ini", "[ZINTRA]\nURL=" + value + "\nMUTEX=" + value + "\n");
    const ZintraConfig config(WinTemp("zintra.ini"));
    EXPECT_EQ(config.MainChatUrl(), std::u16string(511, u'u'));
    EXPECT_EQ(config.MutexName(), std::u16string(511, u'u'));
}

TEST_F(ZintraConfigTest, EachInstallationReadsItsOwnFile) {
    std::filesystem::create_directories(temp() / "one");
    std::filesystem::create_directories(temp() / "two");
    WriteBytes(temp() / "one" / "zintra.ini", "[ZINTRA]\nMUTEX=One.ZINTRA\n");
    // Section and key are in lower case here, yet must be found like those of the first file.
    WriteBytes(temp() / "two" / "zintra.ini", "[zintra]\nmutex=Two.ZINTRA\nWW=500\n");
    const ZintraConfig one(WinTemp("one/zintra.ini"));
    const ZintraConfig two(WinTemp("two/zintra.ini"));
    EXPECT_EQ(one.MutexName(), u"One.ZINTRA");
    EXPECT_EQ(two.MutexName(), u"Two.ZINTRA");
    // The first file has no WW, so the default must appear and not the 500 of the other file.
    EXPECT_EQ(one.MainChatWidth(), 240);
    EXPECT_EQ(two.MainChatWidth(), 500);
}

}  // namespace
