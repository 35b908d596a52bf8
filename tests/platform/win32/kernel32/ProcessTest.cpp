// Process snapshots, opening and ending processes — only processes this test starts,
// each under a file name of its own, are ever ended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "support/ProgramFiles.h"
#include "win32/kernel32/KernelHandles.h"
#include "win32/kernel32/ProcessSnapshot.h"
#include "win32/kernel32/Processes.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

// Gives the tests helper processes whose executable names are their own, and a way to look up a
// process in a fresh snapshot. A child must run from a file named as wanted because the snapshot
// reports the executable's name.
class ProcessTest : public testing::KernelFixture {
protected:
    // Starts the helper program copied under `exeName`, and waits until it runs.
    std::unique_ptr<ChildProcess> StartAs(const std::string& exeName,
                                          const std::vector<std::string>& args = {"sleep"}) {
        const fs::path copy = temp() / exeName;
        // A second start under the same name reuses the copy already there.
        if (!fs::exists(copy)) testing_files::PlaceProgram(testing::KernelHelperPath(), copy);
        auto child = std::make_unique<ChildProcess>(copy.string(), args);
        // The helper prints this line itself, so once it is read the child is running the copied
        // program and can be looked up.
        EXPECT_EQ(child->ReadLine(), "ready");
        return child;
    }

    // The snapshot entries of a process, by id.
    static std::optional<PROCESSENTRY32W> Find(DWORD pid) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
        PROCESSENTRY32W entry{};
        // The size has to be set before the first call, which refuses an entry with a smaller one.
        entry.dwSize = sizeof entry;
        std::optional<PROCESSENTRY32W> found;
        for (BOOL more = Process32FirstW(snapshot, &entry); more;
             more = Process32NextW(snapshot, &entry)) {
            // The loop goes on after a match, because the check below expects the walk to have run
            // to its end and set ERROR_NO_MORE_FILES.
            if (entry.th32ProcessID == pid) found = entry;
        }
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        CloseHandle(snapshot);
        return found;
    }

    // The process id and the temporary folder's name keep test runs side by side from sharing a
    // name. With pid 1234 and folder "t1", "q5v" becomes "q5v-1234-t1.exe".
    std::string UniqueName(const char* stem) const {
        return std::string(stem) + "-" + std::to_string(getpid()) + "-" +
               temp().filename().string() + ".exe";
    }
};

// The child appears under its full file name with this process as its parent. The snapshot also
// lists the process that took it.
TEST_F(ProcessTest, SnapshotListsProcessesByExecutableName) {
    const std::string name = UniqueName("q5v");
    auto child = StartAs(name);
    const std::optional<PROCESSENTRY32W> entry = Find(static_cast<DWORD>(child->pid()));
    ASSERT_TRUE(entry);
    EXPECT_EQ(std::u16string(entry->szExeFile), std::u16string(name.begin(), name.end()));
    EXPECT_EQ(entry->th32ParentProcessID, static_cast<DWORD>(getpid()));
    EXPECT_GE(entry->cntThreads, 1u);
    ASSERT_TRUE(Find(static_cast<DWORD>(getpid())));
}

TEST_F(ProcessTest, SnapshotEntryNeedsItsSize) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    EXPECT_TRUE(CloseHandle(snapshot));
    // The entry is still one byte short here, so the error shows that a closed handle is noticed
    // before the size is.
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Only process snapshots are supported. Failure is INVALID_HANDLE_VALUE, not null, so callers
    // must test for that value.
    EXPECT_EQ(CreateToolhelp32Snapshot(0x8 /* modules */, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The process really ends by SIGKILL, which carries no exit code, yet a later query on this handle
// must give the 7 passed to TerminateProcess. Ending it a second time is denied.
TEST_F(ProcessTest, TerminatesARunningProcess) {
    auto child = StartAs(UniqueName("q5v"));
    const auto pid = static_cast<DWORD>(child->pid());
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    ASSERT_TRUE(TerminateProcess(process, 7));
    siginfo_t info{};
    // WNOWAIT waits for the end but leaves the child unreaped. That keeps its pid from being
    // reused during the checks and leaves the status for child->Wait() at the end.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(info.si_status, SIGKILL);
    // Ended but not yet reaped: no longer a running process.
    EXPECT_FALSE(Find(pid));
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(TerminateProcess(process, 7));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(process));
    EXPECT_TRUE(child->Wait());
}

// The handle is opened while the child still runs. After the child ends by itself, the handle must
// report the child's own code.
TEST_F(ProcessTest, ChildsOwnExitCodeAfterItEnds) {
    auto child = StartAs(UniqueName("zux"));
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(child->pid()));
    child->CloseInput();  // the helper then ends with 0
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child->pid()), &info, WEXITED | WNOWAIT), 0);
    // Starts as STILL_ACTIVE so that the 0 checked below must have been written by the call.
    DWORD code = STILL_ACTIVE;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(process);
}

// Two handles to one process each carry a single right, and each call fails on the handle that
// lacks its right. The final query shows that the refused TerminateProcess did nothing to the
// child.
TEST_F(ProcessTest, EachCallNeedsItsRight) {
    auto child = StartAs(UniqueName("q5v"));
    const auto pid = static_cast<DWORD>(child->pid());
    HANDLE terminateOnly = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    HANDLE queryOnly = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeProcess(terminateOnly, &code));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(TerminateProcess(queryOnly, 1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(GetExitCodeProcess(queryOnly, &code));
    EXPECT_EQ(code, STILL_ACTIVE) << "still running after the refused termination";
    CloseHandle(terminateOnly);
    CloseHandle(queryOnly);
}

TEST_F(ProcessTest, NoSuchProcess) {
    std::ifstream in("/proc/sys/kernel/pid_max");
    DWORD pidMax = 0;
    in >> pidMax;
    // A failed read leaves 0, which would turn the first check into a repeat of the one for id 0.
    ASSERT_GT(pidMax, 0u);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, pidMax), nullptr);  // ids stay below pid_max
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A process that exists but belongs to another user gives ERROR_ACCESS_DENIED, whereas an id with
// no process gives ERROR_INVALID_PARAMETER. Root starts its own helper with a user id to run as;
// any other user has to rely on process 1.
TEST_F(ProcessTest, OtherUsersProcessesAreNeitherListedNorOpened) {
    // Declared outside the branch so that the helper lives until the last check.
    std::unique_ptr<ChildProcess> child;
    DWORD pid = 1;
    if (geteuid() == 0) {
        child = StartAs(UniqueName("other"), {"sleep-as", "65534"});
        pid = static_cast<DWORD>(child->pid());
    } else {
        struct stat st {};
        // Process 1 is of no use if it cannot be examined or runs as the same user, as can happen
        // in a container.
        if (stat("/proc/1", &st) != 0 || st.st_uid == geteuid())
            GTEST_SKIP() << "no process of another user";
    }
    EXPECT_FALSE(Find(pid));
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, pid), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace lumeno::win32
