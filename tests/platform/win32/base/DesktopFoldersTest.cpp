/*
 * Checks where the session and prefix folders are looked for, that they are made private, and
 * which session folders are refused. The cases steer DesktopFolders through environment variables
 * and through what they put on disk beforehand, then compare the path of the FolderLookup or
 * search its error text. Environment and folders are state shared with the code under test, so
 * they have to be in place before the lookup is called.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/base/DesktopFolders.h"

namespace lumeno::win32 {
namespace {

namespace fs = std::filesystem;
using testing::KernelFixture;
using DesktopFoldersTest = KernelFixture;

// Uses lstat, so a symbolic link would report its own mode and not its target's. When lstat fails
// the zeroed struct gives 0, which cannot pass for 0700.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST_F(DesktopFoldersTest, MakesMissingFoldersPrivate) {
    const FolderLookup session = DesktopFolders::Session();
    ASSERT_TRUE(session.ok()) << session.error;
    EXPECT_EQ(session.path, this->session().string());
    EXPECT_EQ(ModeOf(this->session()), 0700u);

    const FolderLookup prefix = DesktopFolders::Prefix();
    ASSERT_TRUE(prefix.ok()) << prefix.error;
    EXPECT_EQ(prefix.path, this->prefix().string());
    EXPECT_TRUE(fs::is_directory(this->prefix() / "drive_c"));
}

// Sets an environment variable for one scope, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that was unset is removed again, while one that was set to an empty text gets
        // the empty text back.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(DesktopFoldersTest, TrailingSlashesNameTheFolderItself) {
    ScopedEnv named("LUMENO_SESSION_DIR", session().string() + "//");
    const FolderLookup lookup = DesktopFolders::Session();
    ASSERT_TRUE(lookup.ok()) << lookup.error;
    EXPECT_EQ(lookup.path, session().string());
}

TEST_F(DesktopFoldersTest, DefaultsWithoutOverrides) {
    // Both overrides have to go, or they would decide instead of the defaults under
    // XDG_RUNTIME_DIR and HOME.
    unsetenv("LUMENO_SESSION_DIR");
    unsetenv("LUMENO_PREFIX");
    ScopedEnv runtime("XDG_RUNTIME_DIR", temp().string());
    ScopedEnv home("HOME", temp().string());
    EXPECT_EQ(DesktopFolders::Session().path, (temp() / "lumeno-session").string());
    EXPECT_EQ(DesktopFolders::Prefix().path, (temp() / ".lumeno").string());
}

// The target is a 0700 folder of the same user, so the link itself is the only ground for refusing
// it.
void LinkToAPrivateFolder(const fs::path& p) {
    fs::remove(p);
    fs::create_directory(p.string() + "-real");
    chmod((p.string() + "-real").c_str(), 0700);
    fs::create_directory_symlink(p.string() + "-real", p);
}

TEST_F(DesktopFoldersTest, RefusesSessionOthersCouldReach) {
    fs::create_directory(session());
    const struct {
        const char* name;
        void (*prepare)(const fs::path&);
        const char* reason;
        const char* named;  // after the folder's path in LUMENO_SESSION_DIR
    } cases[] = {
        {"group readable", [](const fs::path& p) { chmod(p.c_str(), 0750); },
         "open to group or others", ""},
        {"world writable", [](const fs::path& p) { chmod(p.c_str(), 0703); },
         "open to group or others", ""},
        {"symbolic link", LinkToAPrivateFolder, "symbolic link", ""},
        {"symbolic link named with a trailing slash", LinkToAPrivateFolder, "symbolic link", "//"},
        {"symbolic link named with /.", LinkToAPrivateFolder, "ends in . or ..", "/."},
        {"a plain file",
         [](const fs::path& p) {
             fs::remove(p);
             KernelFixture::WriteBytes(p, "x");
         },
         "not a folder", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a link leaves its target, so the "-real" folder is taken away separately and
        // each case starts from a fresh folder.
        fs::remove(session());
        fs::remove_all(session().string() + "-real");
        fs::create_directory(session());
        c.prepare(session());
        ScopedEnv named("LUMENO_SESSION_DIR", session().string() + c.named);
        const FolderLookup lookup = DesktopFolders::Session();
        EXPECT_FALSE(lookup.ok());
        EXPECT_NE(lookup.error.find(session().string()), std::string::npos) << lookup.error;
        EXPECT_NE(lookup.error.find(c.reason), std::string::npos) << lookup.error;
    }
}

TEST_F(DesktopFoldersTest, RefusesSessionOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
    fs::create_directory(session());
    chmod(session().c_str(), 0700);
    // The mode is already 0700, which leaves the owner as the only thing wrong.
    ASSERT_EQ(chown(session().c_str(), 65534, 65534), 0);
    const FolderLookup lookup = DesktopFolders::Session();
    EXPECT_FALSE(lookup.ok());
    EXPECT_NE(lookup.error.find("owned by another user"), std::string::npos) << lookup.error;
}

}  // namespace
}  // namespace lumeno::win32
