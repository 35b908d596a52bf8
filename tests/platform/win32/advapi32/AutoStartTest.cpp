// The machine's Run key mirrored as freedesktop autostart entries: the Exec quoting, which
// commands have an entry, the entries following every change of the key without touching
// files that are not theirs, and an entry started by a real Desktop Entry launcher (GIO)
// giving the program exactly its arguments on the right session and prefix.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/win32/advapi32/DesktopEntryLauncher.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "platform/win32/kernel32/StartedPrograms.h"
#include "win32/Windows.h"
#include "win32/advapi32/AutoStartEntry.h"
#include "win32/advapi32/AutoStartMirror.h"
#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::win32::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kRun = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Works through the registry API alone: tests change the Run key and then look at the files in the
// autostart folder. They look right after the call returns, so the mirror has to be up to date by
// then.
class AutoStartTest : public KernelFixture {
protected:
    void TearDown() override {
        // Waits for started programs before the base fixture is torn down, so none is still
        // running while that happens.
        EXPECT_TRUE(started.AwaitAllEnded()) << "a started program is left running";
        KernelFixture::TearDown();
    }
    // Creates the key when it is missing. The size is in bytes and counts the terminating null:
    // "bare.exe" has 8 characters and is stored as 18 bytes.
    static LSTATUS SetRun(const char16_t* name, const std::u16string& command) {
        HKEY key = nullptr;
        LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, nullptr, 0, KEY_ALL_ACCESS,
                                         nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS) return status;
        status =
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
        return status;
    }
    // Opens the key without creating it. The result of the deletion is passed on, so a test can
    // tell a removed value from one that was not there.
    static LSTATUS DeleteRun(const char16_t* name) {
        HKEY key = nullptr;
        LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key);
        if (status != ERROR_SUCCESS) return status;
        status = RegDeleteValueW(key, name);
        RegCloseKey(key);
        return status;
    }
    fs::path Autostart() const { return config() / "autostart"; }
    fs::path Entry(const std::string& file) const { return Autostart() / (file + ".desktop"); }
    // Returns what follows Exec= up to the end of the line, or nothing without such a line. The
    // newline in the search text ties the match to the start of a line and makes it 6 characters
    // long. In "A\nExec=ls\n" the match is at 1 and the next newline at 9, so 9 - 1 - 6 = 2
    // characters are taken: "ls".
    std::string ExecLineOf(const std::string& file) const {
        const std::string text = ReadBytes(Entry(file));
        const std::size_t start = text.find("\nExec=");
        if (start == std::string::npos) return {};
        return text.substr(start + 6, text.find('\n', start + 1) - start - 6);
    }

    StartedPrograms started;
};

TEST_F(AutoStartTest, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
    // Two layers of escaping apply in turn. Quoting puts a backslash before a double quote,
    // backslash, dollar or backtick, then the string value doubles every backslash: a\b becomes
    // a\\b and then a\\\\b. A newline or tab belongs to the second layer only and gets a single
    // backslash. Percent is doubled with or without quotes, since it starts a field code. Other
    // shell characters need the quotes but no escape, and an empty argument needs quotes to exist
    // at all.
    const struct {
        std::string argument;
        std::string written;
    } cases[] = {
        {"/opt/lumeno/Lumeno.exe", "/opt/lumeno/Lumeno.exe"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"say \"hi\"", "\"say \\\\\"hi\\\\\"\""},  // \" in the quoting, its \ escaped again
        {"a\\b", "\"a\\\\\\\\b\""},                // a literal backslash is four
        {"50%", "50%%"},
        {"100% done", "\"100%% done\""},
        {"$HOME", "\"\\\\$HOME\""},
        {"`id`", "\"\\\\`id\\\\`\""},
        {"a;b|c&d", "\"a;b|c&d\""},
        {"it's", "\"it's\""},
        {"~user", "\"~user\""},
        {"#tag", "\"#tag\""},
        {"(x)", "\"(x)\""},
        {"line\nbreak\ttab", "\"line\\nbreak\\ttab\""},
        {"LUMENO_PREFIX=/home/a b/.lumeno", "\"LUMENO_PREFIX=/home/a b/.lumeno\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(AutoStartEntry::ExecArgument(c.argument), c.written);
    }
}

TEST_F(AutoStartTest, OnlyAProgramWithAnAbsolutePathHasAnEntry) {
    // No entry for a bare or relative name, a path on drive D:, a control character or an empty
    // command. The path with "=" is refused too: the program is started through env, which would
    // read it as a variable assignment.
    for (const std::u16string command :
         {u"probe.exe", u"sub\\probe.exe", u"D:\\lumeno\\Lumeno.exe", u"\"Z:\\a=b\\Lumeno.exe\"",
          u"\"Z:\\opt\\Lumeno.exe\" \x01", u""}) {
        SCOPED_TRACE(Utf8FromUtf16(command));
        EXPECT_FALSE(AutoStartEntry::Compose(u"LUMENO", command, "/s", "/p"));
    }
    // Z: stands for the root of the file system, so Z:\opt becomes /opt. The assignment for env is
    // quoted as a whole, name included, because the prefix holds a space.
    EXPECT_EQ(AutoStartEntry::Compose(u"LUMENO", u"\"Z:\\opt\\my apps\\Lumeno.exe\" -x", "/run/s",
                                      "/home/a b/.lumeno"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=LUMENO\n"
              "Exec=env LUMENO_SESSION_DIR=/run/s \"LUMENO_PREFIX=/home/a b/.lumeno\" "
              "\"/opt/my apps/Lumeno.exe\" -x\n"
              "X-Lumeno-Prefix=/home/a b/.lumeno\n");
    // An empty session leaves LUMENO_SESSION_DIR out of the command. The tab in the name is
    // replaced by a question mark, which keeps the Name line plain.
    const std::optional<std::string> drive =
        AutoStartEntry::Compose(u"Tab\tname", u"C:\\Lumeno\\Lumeno.exe", "", "/p");
    ASSERT_TRUE(drive);
    EXPECT_NE(drive->find("\nName=Tab?name\n"), std::string::npos);
    // Drive C: is the prefix's drive_c.
    EXPECT_NE(drive->find("\nExec=env LUMENO_PREFIX=/p " + (prefix() / "drive_c").string() +
                          "/Lumeno/Lumeno.exe\n"),
              std::string::npos);
}

TEST_F(AutoStartTest, EntriesFollowTheRunKeyAndLeaveOtherFilesAlone) {
    EXPECT_EQ(AutoStartMirror::Folder(), Autostart().string());
    fs::create_directories(Autostart());
    // Carries no owner line, so it counts as the user's own file, and the Run value of the same
    // name set below must not overwrite it.
    WriteBytes(Entry("Mine"), "[Desktop Entry]\nType=Application\nExec=mine\n");
    const std::string elsewhere =
        "[Desktop Entry]\nExec=x\n" + AutoStartEntry::OwnerLine("/another/prefix") + "\n";
    // Its owner line names another prefix, so changes to this prefix's key must leave it alone.
    WriteBytes(Entry("Gone"), elsewhere);

    ASSERT_EQ(SetRun(u"LUMENO", u"\"Z:\\opt\\lumeno\\Lumeno.exe\""), ERROR_SUCCESS);
    ASSERT_EQ(SetRun(u"Mine", u"\"Z:\\opt\\mine.exe\""), ERROR_SUCCESS);
    ASSERT_EQ(SetRun(u"a/b", u"Z:\\opt\\ab.exe"), ERROR_SUCCESS);
    ASSERT_EQ(SetRun(u"Bare", u"bare.exe"), ERROR_SUCCESS);
    // Compared without quotes, so the session and prefix paths of the fixture must hold no
    // character that ExecArgument would quote.
    const std::string desktop = "env LUMENO_SESSION_DIR=" + session().string() +
                                " LUMENO_PREFIX=" + prefix().string() + " ";
    EXPECT_EQ(ExecLineOf("LUMENO"), desktop + "/opt/lumeno/Lumeno.exe");
    EXPECT_EQ(ExecLineOf("a%2Fb"), desktop + "/opt/ab.exe");  // one file name
    EXPECT_FALSE(fs::exists(Entry("Bare")));
    EXPECT_EQ(ReadBytes(Entry("Mine")), "[Desktop Entry]\nType=Application\nExec=mine\n");

    // A changed value changes its entry; an unreachable command loses it.
    ASSERT_EQ(SetRun(u"LUMENO", u"\"Z:\\new place\\Lumeno.exe\" /tray"), ERROR_SUCCESS);
    EXPECT_EQ(ExecLineOf("LUMENO"), desktop + "\"/new place/Lumeno.exe\" /tray");
    // The value stays in the key, but its command no longer has an absolute path, so the entry
    // written for it before has to go.
    ASSERT_EQ(SetRun(u"a/b", u"ab.exe"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(Entry("a%2Fb")));

    // Deleting the value removes its entry, and only the entries of this prefix.
    ASSERT_EQ(DeleteRun(u"lumeno"), ERROR_SUCCESS);  // value names ignore case
    EXPECT_FALSE(fs::exists(Entry("LUMENO")));
    // Finding nothing shows that the lower-case name above removed this very value.
    EXPECT_EQ(DeleteRun(u"LUMENO"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadBytes(Entry("Gone")), elsewhere);
    EXPECT_TRUE(fs::exists(Entry("Mine")));

    // The entry is written again when the value is set again, even unchanged.
    ASSERT_EQ(SetRun(u"Again", u"\"Z:\\opt\\again.exe\""), ERROR_SUCCESS);
    fs::remove(Entry("Again"));
    ASSERT_EQ(SetRun(u"Again", u"\"Z:\\opt\\again.exe\""), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(Entry("Again")));
}

TEST_F(AutoStartTest, ALauncherStartsTheProgramWithExactlyItsArguments) {
    // The session's own launcher would talk to a bus; this one must not reach the user's.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (temp() / "no-bus").string()).c_str(), 1);
    // The directory name puts a space, dollar, semicolon, percent, single quotes, ampersand and
    // backticks into the program path, so the path has to survive the quoting just as the
    // arguments do.
    const fs::path probe = temp() / "odd $name; 100% 'quoted' & `ticks`" / "Lumeno.exe";
    StartedPrograms::InstallProbe(probe);
    // Written by the Windows command line rules: \" is a quote inside an argument, the backslash
    // in a\b is literal because no quote follows it, and the closing pair of quotes is an empty
    // argument.
    const std::u16string command = u"\"" + WinPath(probe) +
                                   u"\" \"two words\" \"say \\\"hi\\\"\" a\\b 50% $HOME `id` ; "
                                   u"it's ~ #not-a-comment (x) \"\"";
    ASSERT_EQ(SetRun(u"LUMENO", command), ERROR_SUCCESS);

    std::string error;
    ASSERT_TRUE(LaunchDesktopEntry(Entry("LUMENO").string(), error)) << error << "\n"
                                                                     << ReadBytes(Entry("LUMENO"));

    // The launched probe is a process of its own, so its report has to be waited for.
    const std::optional<ProbeReport> report = StartedPrograms::AwaitReport(probe);
    ASSERT_TRUE(report) << ReadBytes(Entry("LUMENO"));
    // What the probe really got: $HOME not expanded, `id` not run, 50% with one percent sign, and
    // the empty argument still there. The program path is not part of the list.
    EXPECT_EQ(report->arguments,
              (std::vector<std::string>{"two words", "say \"hi\"", "a\\b", "50%", "$HOME", "`id`",
                                        ";", "it's", "~", "#not-a-comment", "(x)", ""}));
    EXPECT_EQ(report->session, session().string());
    EXPECT_EQ(report->prefix, prefix().string());
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace lumeno::win32::testing
