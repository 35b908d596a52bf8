// The auto-start value under the machine's Run key: written and deleted as asked, false
// for what cannot be done, the user's autostart entry following it, and that entry
// starting the installed program on its desktop as the user's session does at login.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "controller/AutoStart.h"
#include "peers/PeerFixture.h"
#include "platform/win32/advapi32/DesktopEntryLauncher.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "platform/win32/kernel32/StartedPrograms.h"
#include "win32/Windows.h"

namespace lumeno::controller::testing {
namespace {

constexpr const char16_t* kRun = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class SetAutoStartTest : public win32::testing::KernelFixture {
protected:
    // The value's text, or nullopt when there is none.
    static std::optional<std::u16string> Value(const char16_t* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        WCHAR text[512] = {};
        DWORD size = sizeof text;
        DWORD type = 0;
        const LSTATUS status =
            RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
        return std::u16string(text);
    }
    std::filesystem::path Entry() const { return config() / "autostart" / "LUMENO.desktop"; }
};

TEST_F(SetAutoStartTest, WritesAndDeletesTheRunValueAndItsEntryFollows) {
    // A new prefix has no Run key: nothing to delete.
    EXPECT_FALSE(SetAutoStart(false, u"LUMENO", u""));

    const std::u16string command = u"\"Z:\\opt\\lumeno net\\Lumeno.exe\"";
    EXPECT_TRUE(SetAutoStart(true, u"LUMENO", command));
    EXPECT_EQ(Value(u"LUMENO"), command);
    EXPECT_NE(ReadBytes(Entry()).find("\"/opt/lumeno net/Lumeno.exe\"\n"), std::string::npos);
    EXPECT_TRUE(SetAutoStart(true, u"Other", u"\"Z:\\opt\\other.exe\""));

    EXPECT_FALSE(SetAutoStart(true, u"", command));
    EXPECT_FALSE(SetAutoStart(true, u"LUMENO", u""));
    EXPECT_EQ(Value(u"LUMENO"), command);

    EXPECT_TRUE(SetAutoStart(false, u"LUMENO", u""));
    EXPECT_EQ(Value(u"LUMENO"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    // Disabling a value that is not there: false, and nothing else changes.
    EXPECT_FALSE(SetAutoStart(false, u"LUMENO", u""));
    EXPECT_EQ(Value(u"Other"), u"\"Z:\\opt\\other.exe\"");
}

class AutoStartAtLoginTest : public peers::testing::PeerFixture {
protected:
    void SetUp() override {
        PeerFixture::SetUp();
        setenv("LUMENO_CEF_BACKEND", "scripted", 1);
        // The launcher would talk to a session bus; this one must not reach the user's.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (temp() / "no-bus").string()).c_str(),
               1);
    }
    void TearDown() override {
        EXPECT_TRUE(started.AwaitAllEnded()) << "a started program is left running";
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("LUMENO_CEF_BACKEND");
        PeerFixture::TearDown();
    }
    win32::testing::StartedPrograms started;
};

TEST_F(AutoStartAtLoginTest, TheEntryStartsTheProgramOnItsDesktop) {
    const std::filesystem::path program = Install(LUMENO_PROGRAM, "Lumeno net/Lumeno.exe");
    ASSERT_TRUE(SetAutoStart(true, u"LUMENO", u"\"" + WinPath(program) + u"\""));
    std::string error;
    ASSERT_TRUE(win32::testing::LaunchDesktopEntry(
        (config() / "autostart" / "LUMENO.desktop").string(), error))
        << error;
    ASSERT_TRUE(PumpUntil([] { return FindWindowW(u"LumenoNetClass", nullptr) != nullptr; }));
    PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0);
    EXPECT_TRUE(started.AwaitAllEnded());
}

}  // namespace
}  // namespace lumeno::controller::testing
