// Named mutexes between real processes: the helper program holds, waits for or races
// for a mutex in the same desktop session.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/kernel32/KernelHandles.h"
#include "win32/kernel32/MutexName.h"
#include "win32/kernel32/Mutexes.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

using testing::ChildProcess;
using testing::KernelHelperPath;
using MutexProcessTest = testing::KernelFixture;

// A helper process that makes (or opens) the mutex, owned, and holds it.
std::unique_ptr<ChildProcess> Holder(const std::string& name) {
    auto child =
        std::make_unique<ChildProcess>(KernelHelperPath(), std::vector<std::string>{"mutex", name});
    child->Write("go");
    return child;
}

TEST_F(MutexProcessTest, OtherProcessesMutexExistsAndIsOwned) {
    auto holder = Holder("Lumeno.ZINTRA");
    ASSERT_EQ(holder->ReadLine(), "created");

    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Lumeno.ZINTRA");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 30), WAIT_TIMEOUT);

    // The holder ends without releasing: its ownership goes with it.
    holder->CloseInput();
    ASSERT_TRUE(holder->Wait());
    EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST_F(MutexProcessTest, CrashedHoldersMutexIsGone) {
    auto holder = Holder("Q5VFORLUMENO-5-2");
    ASSERT_EQ(holder->ReadLine(), "created");
    holder->Kill();
    ASSERT_TRUE(holder->Wait());

    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Q5VFORLUMENO-5-2");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(mutex);
}

TEST_F(MutexProcessTest, AHolderEndingWithoutClosingItsHandleTakesTheLockFileWithIt) {
    const std::filesystem::path file = session() / "mutexes" / MutexFileName(u"Lumeno.ZINTRA");
    auto holder = Holder("Lumeno.ZINTRA");
    ASSERT_EQ(holder->ReadLine(), "created");
    EXPECT_TRUE(std::filesystem::exists(file));
    holder->CloseInput();  // it returns from main, its handle still open
    ASSERT_TRUE(holder->Wait());
    EXPECT_FALSE(std::filesystem::exists(file));

    // A second holder keeps the mutex, and its file, when the first ends.
    auto first = Holder("Lumeno.ZINTRA");
    ASSERT_EQ(first->ReadLine(), "created");
    auto second = Holder("Lumeno.ZINTRA");
    ASSERT_EQ(second->ReadLine(), "exists");
    first->CloseInput();
    ASSERT_TRUE(first->Wait());
    EXPECT_TRUE(std::filesystem::exists(file));
    second->CloseInput();
    ASSERT_TRUE(second->Wait());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(MutexProcessTest, AChildForkedFromTheHolderLeavesItsMutexAloneAtItsEnd) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"forked");
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) std::exit(0);  // the end of a process, with this one's handles in it
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(std::filesystem::exists(session() / "mutexes" / MutexFileName(u"forked")));
    auto other = Holder("forked");
    EXPECT_EQ(other->ReadLine(), "exists");
    other->CloseInput();
    ASSERT_TRUE(other->Wait());
    CloseHandle(mutex);
}

TEST_F(MutexProcessTest, OtherProcessWaitsForThisOne) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"shared");
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    auto opener = Holder("shared");
    EXPECT_EQ(opener->ReadLine(), "exists");

    ChildProcess impatient(KernelHelperPath(), {"wait", "shared", "30"});
    EXPECT_EQ(impatient.ReadLine(), "timeout");
    ChildProcess patient(KernelHelperPath(), {"wait", "shared", "5000"});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(patient.ReadLine(), "owned");
    CloseHandle(mutex);
}

// Processes that start at the same moment: exactly one of them makes the mutex.
TEST_F(MutexProcessTest, ExactlyOneOfSimultaneousStartsCreates) {
    constexpr int kRounds = 4;
    constexpr int kProcesses = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "race-" + std::to_string(round);
        std::vector<std::unique_ptr<ChildProcess>> racers;
        for (int i = 0; i < kProcesses; ++i) {
            racers.push_back(std::make_unique<ChildProcess>(
                KernelHelperPath(), std::vector<std::string>{"mutex", name}));
        }
        for (auto& racer : racers) racer->Write("g");
        int created = 0;
        for (auto& racer : racers) {
            const std::optional<std::string> said = racer->ReadLine();
            ASSERT_TRUE(said == "created" || said == "exists") << said.value_or("(nothing)");
            created += said == "created";
        }
        EXPECT_EQ(created, 1);
    }
}

}  // namespace
}  // namespace lumeno::win32
