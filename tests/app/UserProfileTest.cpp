/*
 * Checks what UserProfile stores through CWinApp's profile calls and what it reads back when
 * values are missing. Each call to the fixture's profile() makes a new UserProfile, so a value
 * read after a save cannot come from the object that saved it. The environment has to point into
 * the temporary folder before Restart makes the application object.
 */
#include "app/UserProfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "afx/Afx.h"

namespace {

using Placement = UserProfile::Placement;
using PlacedWindow = UserProfile::PlacedWindow;

// Each case gets its own prefix, so the hives live in a temporary folder.
class UserProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumeno-profile-XXXXXX").string();
        // mkdtemp puts the real folder name over the X's in place, so pattern is the path from
        // here on. If it fails, the assertion leaves before any application object is made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
        setenv("LUMENO_PREFIX", (temp_ / "prefix").c_str(), 1);
        setenv("LUMENO_SESSION_DIR", (temp_ / "session").c_str(), 1);
        Restart();
    }
    void TearDown() override {
        app_.reset();
        unsetenv("LUMENO_PREFIX");
        unsetenv("LUMENO_SESSION_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(temp_, ignored);
    }

    // A new application object over the same stored values, as a second run of the program.
    void Restart() {
        // Ends the old object first; assigning alone would build the new one while the old still
        // exists.
        app_.reset();
        app_ = std::make_unique<CWinApp>(u"루메노넷");
        app_->SetRegistryKey(u"Lumeno");
    }
    UserProfile profile() { return UserProfile(*app_); }
    CWinApp& app() { return *app_; }

private:
    std::filesystem::path temp_;
    std::unique_ptr<CWinApp> app_;
};

TEST_F(UserProfileTest, MissingValuesGiveTheirDefaults) {
    const Placement chatFallback{100, 120, 400, 600};
    EXPECT_EQ(profile().AlarmSettings(), u"<PKT></PKT>");
    EXPECT_EQ(profile().WindowPlacement(PlacedWindow::ChatRoom, chatFallback), chatFallback);
    EXPECT_EQ(profile().WindowPlacement(PlacedWindow::TraderPage, UserProfile::kTraderPageDefault),
              (Placement{0, 0, 1295, 800}));
    EXPECT_EQ(profile().WindowPlacement(PlacedWindow::Live, UserProfile::kLiveDefault),
              (Placement{0, 0, 1295, 800}));
}

TEST_F(UserProfileTest, ValuesSurviveARestart) {
    const std::u16string alarm = u"<PKT><ALARM>OFF</ALARM><CLOSESEC>5</CLOSESEC></PKT>";
    profile().SaveAlarmSettings(alarm);
    // The negative x checks that the sign survives storage.
    profile().SaveWindowPlacement(PlacedWindow::ChatRoom, {-20, 30, 500, 640});
    profile().SaveWindowPlacement(PlacedWindow::TraderPage, {10, 20, 1000, 700});
    Restart();
    EXPECT_EQ(profile().AlarmSettings(), alarm);
    // The fallback is all zeros and no saved number is zero, so a lost value would show.
    EXPECT_EQ(profile().WindowPlacement(PlacedWindow::ChatRoom, {}), (Placement{-20, 30, 500, 640}));
    EXPECT_EQ(profile().WindowPlacement(PlacedWindow::TraderPage, {}),
              (Placement{10, 20, 1000, 700}));
}

TEST_F(UserProfileTest, EachNumberFallsBackOnItsOwn) {
    // Only the width is stored, so x, y and height come from the fallback: {1, 2, 333, 4}.
    app().WriteProfileInt(u"CHAT", u"WW", 333);
    EXPECT_EQ(profile().WindowPlacement(PlacedWindow::ChatRoom, {1, 2, 3, 4}),
              (Placement{1, 2, 333, 4}));
}

TEST_F(UserProfileTest, TheLiveSectionIsNeverWritten) {
    profile().SaveWindowPlacement(PlacedWindow::Live, {5, 5, 5, 5});
    EXPECT_EQ(profile().WindowPlacement(PlacedWindow::Live, UserProfile::kLiveDefault),
              UserProfile::kLiveDefault);
    // Written past UserProfile, this value is read, so the check above passed because nothing was
    // saved, not because the section is ignored.
    app().WriteProfileInt(u"LIVE", u"XX", 77);
    EXPECT_EQ(profile().WindowPlacement(PlacedWindow::Live, UserProfile::kLiveDefault).x, 77);
}

}  // namespace
