// The shell's starts: programs found as the shell finds them and run for real with their
// parameters split by the Windows rules, web addresses handed to the desktop's opener,
// elevation through the session's policy (and the control tool), the Windows errors of
// what cannot start, and the desktop's record of every call.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "platform/win32/kernel32/StartedPrograms.h"
#include "win32/Windows.h"
#include "win32/base/DesktopFolders.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/win32u/DesktopControl.h"

namespace lumeno::win32::testing {
namespace {

namespace fs = std::filesystem;

// Starts are judged by what the started program saw. A probe is placed at a path, the shell call
// starts it, and AwaitReport reads the arguments, folder and environment it wrote down beside
// itself. A report at a given path therefore also tells which copy ran.
class ShellExecuteTest : public KernelFixture {
protected:
    void SetUp() override {
        KernelFixture::SetUp();
        // The session a program on the desktop makes; the tool's settings go into it.
        ASSERT_TRUE(DesktopFolders::Session().ok());
        // Names a path that nothing creates, so a test that installs no opener of its own cannot
        // start the user's real browser.
        setenv("LUMENO_URL_OPENER", (temp() / "no opener").c_str(), 1);
        work = temp() / "work folder";
        StartedPrograms::InstallProbe(work / "probe.exe");
    }
    // Started programs must end first, while the folders they run in and the session they belong
    // to are still in place. Only then are the opener setting, the desktop and the base fixture
    // taken down.
    void TearDown() override {
        EXPECT_TRUE(started.AwaitAllEnded()) << "a started program is left running";
        unsetenv("LUMENO_URL_OPENER");
        desktop.Reset();
        KernelFixture::TearDown();
    }
    fs::path SystemFolder() const { return prefix() / "drive_c" / "windows" / "system32"; }

    // The returned HINSTANCE is really a number: above 32 means started, anything else is an error
    // code. Empty parameters and an empty directory are passed as null, the way a caller leaves
    // them out.
    static ULONG_PTR Open(const std::u16string& file, const std::u16string& parameters = u"",
                          const std::u16string& directory = u"", LPCWSTR verb = u"open") {
        return reinterpret_cast<ULONG_PTR>(ShellExecuteW(
            nullptr, verb, file.c_str(), parameters.empty() ? nullptr : parameters.c_str(),
            directory.empty() ? nullptr : directory.c_str(), SW_SHOWNORMAL));
    }
    // `file` and `parameters` must outlive the record, which points into them.
    static SHELLEXECUTEINFOW RunAs(const std::u16string& file, const std::u16string& parameters) {
        // Zeroing leaves the owner window, the directory and both results null until a test or the
        // call sets them.
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        // The first flag keeps error boxes away, which nobody would close in a test; the second
        // makes the call finish its work before it returns.
        info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
        info.lpVerb = u"runas";
        info.lpFile = file.c_str();
        info.lpParameters = parameters.c_str();
        info.nShow = SW_SHOWNORMAL;
        return info;
    }
    int RunTool(const std::vector<std::string>& arguments) {
        ChildProcess tool(LUMENO_DESKTOP_TOOL, arguments);
        const std::optional<int> status = tool.Wait();
        // -1 stands for a tool that gave no status or was ended by a signal; it cannot be mistaken
        // for a real exit status, which is 0 to 255.
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    fs::path work;
    StartedPrograms started;
    DesktopControl desktop;
};

TEST_F(ShellExecuteTest, AProgramRunsInItsFolderWithItsParametersAsText) {
    // Relative desktop folders still name the same session and prefix in another folder.
    setenv("LUMENO_SESSION_DIR", fs::relative(session()).c_str(), 1);
    // Both settings are relative to the test's current folder, but the probe runs in the work
    // folder, where the same text would name another place. The report must show the full paths.
    setenv("LUMENO_PREFIX", fs::relative(prefix()).c_str(), 1);
    // Held for the whole start, so the program is started from a process that owns a session
    // object.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"ShellExecuteTestHeld");
    ASSERT_NE(mutex, nullptr);

    const std::u16string parameters =
        u"1a2b3c 77 \"two words\" \"quote \\\"in\\\" it\" a\\b\\\\ ; rm -rf . && $(id) `id` "
        u"| >out \"'single'\" 루메노";
    EXPECT_GT(Open(u"probe.exe", parameters, WinPath(work)), 32u);
    const std::optional<ProbeReport> report = StartedPrograms::AwaitReport(work / "probe.exe");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->arguments,
              (std::vector<std::string>{"1a2b3c", "77", "two words", "quote \"in\" it", "a\\b\\\\",
                                        ";", "rm", "-rf", ".", "&&", "$(id)", "`id`", "|", ">out",
                                        "'single'", "루메노"}));
    EXPECT_EQ(report->folder, work.string());
    EXPECT_EQ(report->session, session().string());
    EXPECT_EQ(report->prefix, prefix().string());
    // Standard input, output and error only: nothing else this process has open may reach the
    // started program.
    EXPECT_EQ(report->descriptors.size(), 3u);
    EXPECT_TRUE(started.AwaitAllEnded());
    // A shell would have taken >out as a redirection and made this file in the program's folder.
    EXPECT_FALSE(fs::exists(work / "out"));
    CloseHandle(mutex);
}

TEST_F(ShellExecuteTest, ABareNameIsLookedForInTheGivenFolderFirst) {
    // The same name now exists in the system folder and in the work folder, so the place of the
    // report shows which one the search chose.
    StartedPrograms::InstallProbe(SystemFolder() / "probe.exe");
    StartedPrograms::InstallProbe(work / "sub" / "child.exe");
    EXPECT_GT(Open(u"probe.exe", u"here", WinPath(work)), 32u);
    const std::optional<ProbeReport> given = StartedPrograms::AwaitReport(work / "probe.exe");
    ASSERT_TRUE(given);
    EXPECT_EQ(given->arguments, std::vector<std::string>{"here"});
    // Without a folder the system folder has it.
    EXPECT_GT(Open(u"probe.exe", u"there"), 32u);
    // The first call's report lies in the other folder and cannot satisfy this wait.
    const std::optional<ProbeReport> system =
        StartedPrograms::AwaitReport(SystemFolder() / "probe.exe");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->arguments, std::vector<std::string>{"there"});
    // A relative path is taken from the given folder.
    EXPECT_GT(Open(u"sub\\child.exe", u"", WinPath(work)), 32u);
    EXPECT_TRUE(StartedPrograms::AwaitReport(work / "sub" / "child.exe"));
}

TEST_F(ShellExecuteTest, WhatCannotStartFailsWithTheShellsErrors) {
    // A copy of its own: a placed probe shares its file with the build's.
    fs::copy_file(LUMENO_ARGUMENT_PROBE, work / "locked.exe");
    fs::permissions(work / "locked.exe",
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::remove);
    // With the execute bit set, this file gets past the permission check and fails for its
    // content, unlike locked.exe.
    WriteBytes(work / "text.exe", "no program\n");
    fs::permissions(work / "text.exe", fs::perms::owner_exec, fs::perm_options::add);
    WriteBytes(work / "notes.txt", "a document\n");
    const std::u16string dir = WinPath(work);
    // Missing files and missing folders are told apart. A bare probe.exe with a missing folder is
    // simply not found (2), as the system folder has none here either; with its full path the
    // program is found, and the missing start folder is the error (3). A file that is no program
    // gives ERROR_BAD_FORMAT, whose value 11 is below 32 and so serves as result and last error
    // alike.
    const struct {
        LPCWSTR verb;
        std::u16string file;
        std::u16string directory;
        ULONG_PTR code;   // ShellExecuteW's result, ShellExecuteExW's hInstApp
        DWORD lastError;  // ShellExecuteExW's
    } cases[] = {
        {u"open", u"missing.exe", dir, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {u"open", dir + u"\\missing.exe", u"", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {u"open", dir + u"\\no folder\\probe.exe", u"", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {u"open", u"probe.exe", dir + u"\\no folder", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {u"open", dir + u"\\probe.exe", dir + u"\\no folder", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {u"open", u"locked.exe", dir, SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED},
        {u"open", u"text.exe", dir, ERROR_BAD_FORMAT, ERROR_BAD_FORMAT},
        {u"open", u"notes.txt", dir, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {u"print", u"probe.exe", dir, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {u"runas", u"https://example.org/", u"", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {u"open", u"file:///etc/passwd", u"", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {u"open", u"javascript:alert(1)", u"", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {u"open", u"D:\\x\\probe.exe", u"", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
    };
    // Each case goes through both entry points, which must agree on the code; only the extended
    // one is checked for the last error.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromUtf16(std::u16string(c.verb) + u" " + c.file + u" in " + c.directory));
        EXPECT_EQ(Open(c.file, u"", c.directory, c.verb), c.code);
        // The record keeps a pointer into this string, so it needs a name that lives until the
        // call is over.
        const std::u16string none;
        SHELLEXECUTEINFOW info = RunAs(c.file, none);
        // Replaces the "runas" that the helper filled in.
        info.lpVerb = c.verb;
        info.lpDirectory = c.directory.empty() ? nullptr : c.directory.c_str();
        EXPECT_FALSE(ShellExecuteExW(&info));
        // Read directly after the call, before another one can change it.
        EXPECT_EQ(GetLastError(), c.lastError);
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(info.hInstApp), c.code);
    }
    // Several cases name this working probe with a wrong verb or start folder; none of them may
    // have run it.
    EXPECT_FALSE(StartedPrograms::Reported(work / "probe.exe"));
}

TEST_F(ShellExecuteTest, AWebAddressGoesToTheDesktopsOpenerAsOneArgument) {
    const fs::path opener = temp() / "opener";
    StartedPrograms::InstallProbe(opener);
    setenv("LUMENO_URL_OPENER", opener.c_str(), 1);
    // The first address holds spaces, quotes and shell characters and must arrive unsplit and
    // unchanged. The second shows that the scheme is recognised in capitals and that the text is
    // not lowercased on the way.
    for (const std::u16string address :
         {u"https://example.org/chat?seq=3&x=$(id);`id`|tee \"q\" 'a b'",
          u"HTTP://EXAMPLE.ORG/UPPER"}) {
        SCOPED_TRACE(Utf8FromUtf16(address));
        // Without this the second round could read the first round's report.
        fs::remove(opener.string() + ".report");
        EXPECT_GT(Open(address), 32u);
        const std::optional<ProbeReport> report = StartedPrograms::AwaitReport(opener);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->arguments, std::vector<std::string>{Utf8FromUtf16(address)});
    }
    // An opener that is not there: nothing is associated with the address.
    setenv("LUMENO_URL_OPENER", (temp() / "gone").c_str(), 1);
    // The setting was changed after successful calls, so it has to be looked up anew for each
    // address.
    EXPECT_EQ(Open(u"https://example.org/"), static_cast<ULONG_PTR>(SE_ERR_NOASSOC));
}

TEST_F(ShellExecuteTest, RunAsFollowsTheSessionsElevationPolicy) {
    EXPECT_TRUE(desktop.ElevationAccepted());
    const std::u16string probe = WinPath(work / "probe.exe");
    const std::u16string parameters = u"\"granted by default\"";
    SHELLEXECUTEINFOW info = RunAs(probe, parameters);
    EXPECT_TRUE(ShellExecuteExW(&info));
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(info.hInstApp), 32u);
    // The caller did not ask for a process handle (SEE_MASK_NOCLOSEPROCESS), so none is handed out
    // that it would have to close.
    EXPECT_EQ(info.hProcess, nullptr);
    const std::optional<ProbeReport> granted = StartedPrograms::AwaitReport(work / "probe.exe");
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->arguments, std::vector<std::string>{"granted by default"});
    // Clears the way for the later wait, which would otherwise find this report again.
    fs::remove(work / "probe.exe.report");

    // Refused by the user, through the control tool: nothing starts.
    ASSERT_EQ(RunTool({"elevation", "refuse"}), 0);
    EXPECT_FALSE(desktop.ElevationAccepted());
    // Makes sure the error read below was set by the refused call.
    SetLastError(0);
    EXPECT_FALSE(ShellExecuteExW(&info));
    EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
    // The same record held a value above 32 from the granted call, so the failure must overwrite
    // it.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(info.hInstApp),
              static_cast<ULONG_PTR>(SE_ERR_ACCESSDENIED));
    EXPECT_EQ(Open(WinPath(work / "probe.exe"), u"", u"", u"runas"),
              static_cast<ULONG_PTR>(SE_ERR_ACCESSDENIED));
    EXPECT_GT(Open(probe, u"\"plain open\""), 32u);  // only "runas" asks
    EXPECT_EQ(StartedPrograms::AwaitReport(work / "probe.exe")->arguments,
              std::vector<std::string>{"plain open"});
    // An unknown word is a usage error with its own status, distinct from the 0 of an accepted
    // setting.
    EXPECT_EQ(RunTool({"elevation", "maybe"}), 2);

    EXPECT_TRUE(desktop.SetElevationAccepted(true));
    fs::remove(work / "probe.exe.report");
    // The unchanged record works again, so the policy is asked at each call and a refusal leaves
    // nothing behind.
    EXPECT_TRUE(ShellExecuteExW(&info));
    EXPECT_TRUE(StartedPrograms::AwaitReport(work / "probe.exe"));
}

TEST_F(ShellExecuteTest, TheDesktopRecordsEveryCall) {
    // A made-up handle value; the test only looks for it in the record.
    HWND owner = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10010));
    // This call cannot succeed, as both the file and the folder are missing, yet it must be
    // recorded with the arguments exactly as given.
    ShellExecuteW(owner, u"open", u"missing.exe", u"p q", u"Z:\\nowhere", SW_SHOWNORMAL);
    const std::u16string probe = WinPath(work / "probe.exe");
    const std::u16string parameters = u"x";
    SHELLEXECUTEINFOW info = RunAs(probe, parameters);
    info.hwnd = owner;
    // The second call is refused by policy, which must not keep it out of the record either.
    ASSERT_EQ(RunTool({"elevation", "refuse"}), 0);
    EXPECT_FALSE(ShellExecuteExW(&info));
    const std::vector<ShellExecuteRecord> calls = desktop.ShellExecutes();
    // Stops here on a wrong count, since the checks below index both entries.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].hwnd, owner);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, u"missing.exe");
    EXPECT_EQ(calls[0].parameters, u"p q");
    EXPECT_EQ(calls[0].directory, u"Z:\\nowhere");
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
    // Tells ShellExecuteW from ShellExecuteExW; only the latter's record carries a mask from the
    // caller.
    EXPECT_FALSE(calls[0].extended);
    EXPECT_EQ(calls[1].verb, u"runas");
    EXPECT_TRUE(calls[1].extended);
    EXPECT_EQ(calls[1].mask, SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC);
}

}  // namespace
}  // namespace lumeno::win32::testing
