// The run folders of chromium runs: what a new one removes beside it — the folders of this
// user's runs whose owner ended without removing its own — and everything it leaves alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "cef/chromium/ChromiumRunFolder.h"

namespace lumeno::cef::chromium {
namespace {

namespace fs = std::filesystem;

class ChromiumRunFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lumeno-run-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        if (const char* saved = getenv("TMPDIR")) saved_ = saved;
        setenv("TMPDIR", base_.c_str(), 1);
    }
    void TearDown() override {
        saved_ ? setenv("TMPDIR", saved_->c_str(), 1) : unsetenv("TMPDIR");
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    // A folder of `name` in TMPDIR with an owner lock that nobody holds.
    fs::path Unheld(const std::string& name, const char* lockName = ChromiumRunFolder::kOwnerLock) {
        const fs::path folder = base_ / name;
        fs::create_directory(folder);
        std::ofstream(folder / lockName).put('\n');
        return folder;
    }
    // The folder a process made and left behind when it ended without removing it.
    std::string LeftByAnEndedProcess() {
        int pipe[2];
        if (::pipe(pipe) != 0) return "";
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            ChromiumRunFolder folder;
            std::string error;
            if (folder.Make(&error)) {
                ssize_t ignored = write(pipe[1], folder.Path().data(), folder.Path().size());
                (void)ignored;
            }
            _exit(0);  // as a kill would: the folder stays
        }
        close(pipe[1]);
        char path[4096];
        const ssize_t n = read(pipe[0], path, sizeof path);
        close(pipe[0]);
        waitpid(child, nullptr, 0);
        return n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
    }

    fs::path base_;
    std::optional<std::string> saved_;
};

TEST_F(ChromiumRunFolderTest, ANewRunRemovesTheFoldersOfRunsWhoseOwnerEnded) {
    const std::string left = LeftByAnEndedProcess();
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(fs::exists(fs::path(left) / ChromiumRunFolder::kOwnerLock));
    ASSERT_TRUE(fs::exists(fs::path(left) / "home"));
    const fs::path byHand = Unheld("lumeno-engine-a1B2c3");

    ChromiumRunFolder next;
    std::string error;
    ASSERT_TRUE(next.Make(&error)) << error;
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(byHand));
    EXPECT_TRUE(fs::exists(next.Path()));
    next.Remove();
    EXPECT_TRUE(fs::is_empty(base_));
}

TEST_F(ChromiumRunFolderTest, WhatIsNotProvablyAnEndedRunOfOursStays) {
    ChromiumRunFolder running;
    std::string error;
    ASSERT_TRUE(running.Make(&error)) << error;
    const fs::path target = Unheld("elsewhere");
    std::vector<fs::path> staying = {
        running.Path(),
        base_ / "lumeno-engine-nolock",            // no owner lock: another program's
        Unheld("lumeno-engine-making", ".owner"),  // its maker has not locked it yet
        Unheld("lumeno-engine-longer1"),           // not a name of ours
        Unheld("lumeno-run-abcdef"),               // nor this
        base_ / "lumeno-engine-link01",            // a link, even to an abandoned folder
        base_ / "lumeno-engine-file01",            // a file
        target,
    };
    fs::create_directory(base_ / "lumeno-engine-nolock");
    fs::create_directory_symlink(target, base_ / "lumeno-engine-link01");
    std::ofstream(base_ / "lumeno-engine-file01").put('\n');
    if (geteuid() == 0) {
        // Another user's folder, which only the superuser can make here.
        const fs::path theirs = Unheld("lumeno-engine-theirs");
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        staying.push_back(theirs);
    }

    ChromiumRunFolder next;
    ASSERT_TRUE(next.Make(&error)) << error;
    for (const fs::path& path : staying) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    }
    EXPECT_TRUE(fs::exists(target / ChromiumRunFolder::kOwnerLock));
    EXPECT_TRUE(fs::exists(fs::path(running.Path()) / "tmp"));
}

}  // namespace
}  // namespace lumeno::cef::chromium
