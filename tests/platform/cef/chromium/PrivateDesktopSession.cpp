// The chromium tests make real windows on the real clock, and such windows join a desktop
// session: every run of this test program gets a session and a prefix of its own, so it
// never joins the user's desktop or writes to the user's prefix.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

class PrivateDesktopSession : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumeno-cef-desktop-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        const std::filesystem::path session = root_ / "session";
        ASSERT_EQ(mkdir(session.c_str(), 0700), 0);
        setenv("LUMENO_SESSION_DIR", session.c_str(), 1);
        setenv("LUMENO_PREFIX", (root_ / "prefix").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("LUMENO_SESSION_DIR");
        unsetenv("LUMENO_PREFIX");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::filesystem::path root_;
};

[[maybe_unused]] ::testing::Environment* const privateSession =
    ::testing::AddGlobalTestEnvironment(new PrivateDesktopSession);

}  // namespace
