// WinExec and the system folders: programs really start, without a shell, with exactly the
// arguments the Windows rules give, on the case's desktop session and prefix, inheriting
// nothing of the caller but standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/win32/kernel32/KernelFixture.h"
#include "platform/win32/kernel32/StartedPrograms.h"
#include "win32/Windows.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::win32::testing {
namespace {

namespace fs = std::filesystem;

class WinExecTest : public KernelFixture {
protected:
    // The wait comes first, so that a program still running is reported before the base fixture is
    // taken down; being an EXPECT, it lets that happen either way.
    void TearDown() override {
        EXPECT_TRUE(started.AwaitAllEnded()) << "a started program is left running";
        KernelFixture::TearDown();
    }
    fs::path SystemFolder() const { return prefix() / "drive_c" / "windows" / "system32"; }
    // WinExec takes a byte string, so the line is passed as UTF-8. A result above 31 means the
    // program started; lower values are error codes.
    static UINT Exec(const std::u16string& line) {
        return WinExec(Utf8FromUtf16(line).c_str(), SW_SHOW);
    }

    StartedPrograms started;
};

TEST_F(WinExecTest, SystemFoldersAreThoseOfThePrefixsDriveC) {
    WCHAR buffer[MAX_PATH];
    // On success the count leaves out the NUL: "C:\windows" is 10 characters, and "\system32" adds
    // 9 to make 19.
    EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 19u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\windows\\system32");
    EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 10u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\windows");
    // Too small: nothing copied, the size needed with its NUL.
    buffer[0] = u'#';
    // 19 characters would hold the text but not its NUL, so the call copies nothing and asks for
    // 20.
    EXPECT_EQ(GetSystemDirectoryW(buffer, 19), 20u);
    EXPECT_EQ(GetWindowsDirectoryW(nullptr, 0), 11u);
    EXPECT_EQ(buffer[0], u'#');
    // Only the path is translated; the test creates no x.exe.
    EXPECT_EQ(LinuxPathFromWindows(u"C:\\windows\\system32\\x.exe"),
              (SystemFolder() / "x.exe").string());
}

TEST_F(WinExecTest, TheProgramGetsExactlyItsArgumentsAndNothingElseOfTheCaller) {
    // The blank in the folder name makes the quotes around the program in the command line
    // necessary.
    const fs::path probe = temp() / "my programs" / "probe.exe";
    StartedPrograms::InstallProbe(probe);
    // A mutex this process holds is an open lock file: the program must not inherit it.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"WinExecTestHeld");
    ASSERT_NE(mutex, nullptr);

    // A shell would act on the semicolon, the substitutions and the pipe and create "pwned"; here
    // they must arrive as plain text. Backslashes are special only before a quote: in "a\b\\" the
    // first stays as it is, and the last two become one while the quote closes the argument,
    // giving a\b\.
    const std::u16string line = u"\"" + WinPath(probe) +
                                u"\" plain \"two words\" \"say \\\"hi\\\"\" ; touch pwned "
                                u"$(touch pwned) `touch pwned` \"a\\b\\\\\" | tee pwned";
    EXPECT_GT(Exec(line), 31u);
    const std::optional<ProbeReport> report = StartedPrograms::AwaitReport(probe);
    ASSERT_TRUE(report);
    // Blanks outside quotes are all that separates arguments, so $(touch pwned) arrives as two.
    // The program's own name is not in the list.
    EXPECT_EQ(report->arguments,
              (std::vector<std::string>{"plain", "two words", "say \"hi\"", ";", "touch", "pwned",
                                        "$(touch", "pwned)", "`touch", "pwned`", "a\\b\\", "|",
                                        "tee", "pwned"}));
    EXPECT_EQ(report->folder, fs::current_path().string());
    EXPECT_EQ(report->session, session().string());
    EXPECT_EQ(report->prefix, prefix().string());
    // Descriptors 0, 1 and 2 make three; an inherited lock file of the mutex would be a fourth.
    EXPECT_EQ(report->descriptors.size(), 3u);
    EXPECT_EQ(report->descriptors[0], "0>/dev/null");
    EXPECT_EQ(report->descriptors[1], "1>/dev/null");
    // Everything started must have ended before the search for "pwned", or a file written late
    // would be missed.
    EXPECT_TRUE(started.AwaitAllEnded());
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_FALSE(fs::exists(probe.parent_path() / "pwned"));
    CloseHandle(mutex);
}

TEST_F(WinExecTest, BareNamesAreLookedForInTheSystemFoldersAndGetExe) {
    StartedPrograms::InstallProbe(SystemFolder() / "sysprobe.exe");
    StartedPrograms::InstallProbe(prefix() / "drive_c" / "windows" / "winprobe.exe");
    // "sysprobe" is found only if ".exe" is added; "winprobe.exe" is complete, but lies in the
    // windows folder and not in system32.
    EXPECT_GT(Exec(u"sysprobe first"), 31u);
    EXPECT_GT(Exec(u"winprobe.exe second"), 31u);
    const auto system = StartedPrograms::AwaitReport(SystemFolder() / "sysprobe.exe");
    const auto windows = StartedPrograms::AwaitReport(prefix() / "drive_c/windows/winprobe.exe");
    ASSERT_TRUE(system && windows);
    EXPECT_EQ(system->arguments, std::vector<std::string>{"first"});
    EXPECT_EQ(windows->arguments, std::vector<std::string>{"second"});
}

TEST_F(WinExecTest, WhatCannotStartFailsWithItsWindowsError) {
    const fs::path folder = temp() / "dir with blanks";
    // This goes first because it also makes the folder, which copy_file below needs.
    StartedPrograms::InstallProbe(folder / "probe.exe");
    // A copy of its own: a placed probe shares its file with the build's.
    fs::copy_file(LUMENO_ARGUMENT_PROBE, folder / "locked.exe");
    // All three execute bits go, since on Linux one that is left would be enough for root to run
    // the file.
    fs::permissions(folder / "locked.exe",
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::remove);
    fs::create_directories(folder / "folder.exe");
    WriteBytes(folder / "text.exe", "just text, no program\n");
    // With the execute bit set, permission is not what stops this file; its contents are, hence
    // ERROR_BAD_FORMAT.
    fs::permissions(folder / "text.exe", fs::perms::owner_exec, fs::perm_options::add);
    const std::u16string dir = WinPath(folder);
    // A missing file in an existing folder and a missing folder on the way are told apart: the
    // first gives ERROR_FILE_NOT_FOUND, the second ERROR_PATH_NOT_FOUND.
    const struct {
        std::u16string line;
        UINT expected;
    } cases[] = {
        {u"", ERROR_FILE_NOT_FOUND},
        {u"\"" + dir + u"\\missing.exe\"", ERROR_FILE_NOT_FOUND},
        {u"\"" + dir + u"\\no folder\\probe.exe\"", ERROR_PATH_NOT_FOUND},
        {u"\"" + dir + u"\"", ERROR_FILE_NOT_FOUND},             // the folder itself, given ".exe"
        {u"\"" + dir + u"\\folder.exe\"", ERROR_ACCESS_DENIED},  // a folder, not a program
        {u"\"" + dir + u"\\locked.exe\"", ERROR_ACCESS_DENIED},
        {u"\"" + dir + u"\\text.exe\"", ERROR_BAD_FORMAT},
        // Unquoted, the name ends at the first blank: "...\dir" is not the probe.
        {dir + u"\\probe.exe", ERROR_FILE_NOT_FOUND},
        {u"D:\\elsewhere\\probe.exe", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromUtf16(c.line));
        // The expected codes are 2, 3, 5 and 11, all below the 32 from which a result means
        // success.
        EXPECT_EQ(Exec(c.line), c.expected);
    }
    // The unquoted row spells out the path of a program that could run, so a wrong split of the
    // line would show here as a report.
    EXPECT_FALSE(StartedPrograms::Reported(folder / "probe.exe"));
}

}  // namespace
}  // namespace lumeno::win32::testing
