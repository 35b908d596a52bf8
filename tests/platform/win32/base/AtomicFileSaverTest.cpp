/*
 * Checks that a save replaces a file whole or leaves it alone, by running it on a FaultyFileSystem
 * that records the steps and can fail or crash at a chosen one. One test fixes the order of the
 * steps; the other repeats the save with a fault at each step and compares the file with kOld or
 * kNew, as the result claims.
 */
#include <gtest/gtest.h>

#include "platform/win32/base/FaultyFileSystem.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/base/AtomicFileSaver.h"

namespace lumeno::win32 {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileSystem;
using testing::KernelFixture;
using AtomicFileSaverTest = KernelFixture;

const std::string kOld = "LUMENO REGISTRY 1\n[A]\n\"v\"=dword:00000001\n";
// 151 bytes, so that with writes limited to 64 it takes three: 64, 64 and 23.
const std::string kNew =
    "LUMENO REGISTRY 1\n[A]\n\"v\"=dword:00000002\n\"w\"=sz:\"" + std::string(100, 'x') + "\"\n";

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // directory_iterator gives no fixed order, so the names are sorted for comparing.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(AtomicFileSaverTest, SavesInTheDocumentedSteps) {
    const fs::path file = temp() / "user.reg";
    WriteBytes(file, kOld);
    FaultyFileSystem ops;
    ops.LimitWrites(64);
    const SaveResult result = AtomicFileSaver(ops).Save(file, kNew);
    EXPECT_EQ(result.error, 0);
    EXPECT_TRUE(result.replaced);
    EXPECT_EQ(ReadBytes(file), kNew);
    // The first fsync comes before the rename so that the name never points to unwritten data; the
    // second open and fsync are for the folder and make the rename itself last.
    EXPECT_EQ(ops.steps(), (std::vector<std::string>{"open", "write", "write", "write", "fsync",
                                                     "close", "rename", "open", "fsync", "close"}));
    EXPECT_EQ(FilesIn(temp()), std::vector<std::string>{"user.reg"});
}

// Whatever step fails, and whether the process goes on or dies there, the file holds
// either the old or the new contents, and the result says which.
TEST_F(AtomicFileSaverTest, InterruptedAtEveryStepLeavesOldOrNew) {
    const fs::path file = temp() / "user.reg";
    FaultyFileSystem counting;
    counting.LimitWrites(64);
    WriteBytes(file, kOld);
    AtomicFileSaver(counting).Save(file, kNew);
    // A faultless run gives the number of steps to break, 10 here. The loop must set the same
    // write limit, or its step numbers would not match these.
    const int steps = static_cast<int>(counting.steps().size());

    for (const auto fault : {FaultyFileSystem::Fault::Fail, FaultyFileSystem::Fault::Crash}) {
        for (const bool firstSave : {false, true}) {
            for (int at = 0; at < steps; ++at) {
                SCOPED_TRACE(
                    std::string(fault == FaultyFileSystem::Fault::Fail ? "fail" : "crash") +
                    (firstSave ? ", first save" : "") + " at step " + std::to_string(at) + " (" +
                    counting.steps()[at] + ")");
                // A crash round may leave a temporary file, so each round starts with an empty
                // folder.
                fs::remove_all(temp());
                fs::create_directory(temp());
                if (!firstSave) WriteBytes(file, kOld);
                FaultyFileSystem ops(fault, at, ENOSPC);
                ops.LimitWrites(64);
                const SaveResult result = AtomicFileSaver(ops).Save(file, kNew);
                EXPECT_EQ(result.error, ENOSPC);
                if (result.replaced) {
                    EXPECT_EQ(ReadBytes(file), kNew);
                } else if (firstSave) {
                    EXPECT_FALSE(fs::exists(file));
                } else {
                    EXPECT_EQ(ReadBytes(file), kOld);
                }
                // A failure is cleaned up; only a process that died may leave its
                // temporary file (never read by anyone).
                if (fault == FaultyFileSystem::Fault::Fail) {
                    // What is left is the saved file alone or, for a first save that did not get
                    // through the rename, nothing.
                    EXPECT_EQ(FilesIn(temp()).size(), fs::exists(file) ? 1u : 0u);
                }
            }
        }
    }
}

}  // namespace
}  // namespace lumeno::win32
