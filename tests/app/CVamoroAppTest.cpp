// The application object outside start-up: its construction settings, the cached Windows
// version, and the per-user profile it keeps under the registry key "Lumeno".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "app/CVamoroApp.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/win32u/DesktopControl.h"

namespace {

class CVamoroAppTest : public lumeno::win32::testing::KernelFixture {
protected:
    // An application object as the entry point prepares it, with its profile in the
    // registry as start-up moves it there.
    static void Prepare(CVamoroApp& app) {
        app.SetCurrentHandles(nullptr, nullptr, SW_SHOWDEFAULT);
        app.SetRegistryKey(u"Lumeno");
    }
};

TEST_F(CVamoroAppTest, ConstructionSetsTheApplicationIdAndRestartSupport) {
    CVamoroApp app;
    EXPECT_EQ(std::u16string(app.m_pszAppID), u"Orvex.LumenoNet.1.0");
    EXPECT_EQ(app.m_dwRestartManagerSupportFlags, 1u);
    EXPECT_TRUE(app.ConfigurationPath().empty());
    EXPECT_EQ(app.CommandPacket().GetText(), u"<PKT><GBN>0</GBN></PKT>");
    app.SetCurrentHandles(nullptr, nullptr, SW_SHOWDEFAULT);
    EXPECT_EQ(std::u16string(app.m_pszAppName), u"루메노넷");
}

TEST_F(CVamoroAppTest, ReadsTheWindowsVersionOnce) {
    lumeno::win32::DesktopControl desktop;
    desktop.SetVersion(5, 1);
    CVamoroApp app;
    EXPECT_EQ(app.GetWindowsMajorVersion(), 5);
    desktop.SetVersion(10, 0);
    EXPECT_EQ(app.GetWindowsMajorVersion(), 5);
}

TEST_F(CVamoroAppTest, ProfileValuesRoundTripAndSurviveARestart) {
    {
        CVamoroApp app;
        Prepare(app);
        EXPECT_EQ(app.GetProfileString(u"ALARM", u"CFG", u"<PKT></PKT>"), u"<PKT></PKT>");
        EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"Q5V", u"WW", 1295)), 1295);
        EXPECT_TRUE(app.WriteProfileString(u"ALARM", u"CFG", u"<PKT><ALARM>OFF</ALARM></PKT>"));
        EXPECT_TRUE(app.WriteProfileInt(u"CHAT", u"XX", -20));
        EXPECT_TRUE(app.WriteProfileInt(u"CHAT", u"WW", 420));
        EXPECT_EQ(app.GetProfileString(u"ALARM", u"CFG", u""), u"<PKT><ALARM>OFF</ALARM></PKT>");
    }
    // A restart on another machine state: only the hive file carries the values over.
    std::filesystem::create_directories(temp() / "restarted");
    std::filesystem::copy_file(prefix() / "user.reg", temp() / "restarted" / "user.reg");
    setenv("LUMENO_PREFIX", (temp() / "restarted").c_str(), 1);
    CVamoroApp restarted;
    Prepare(restarted);
    EXPECT_EQ(restarted.GetProfileString(u"ALARM", u"CFG", u"<PKT></PKT>"),
              u"<PKT><ALARM>OFF</ALARM></PKT>");
    EXPECT_EQ(static_cast<int>(restarted.GetProfileInt(u"CHAT", u"XX", 0)), -20);
    EXPECT_EQ(restarted.GetProfileInt(u"CHAT", u"WW", 0), 420u);
    EXPECT_EQ(restarted.GetProfileInt(u"CHAT", u"HH", 300), 300u);

    // Where the values live: the user's hive, under the application's name.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Lumeno\\루메노넷\\CHAT", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"WW", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 420u);
    RegCloseKey(key);
}

}  // namespace
