// Run-or-update as the program runs it: a helper program installed in the case's own
// program folder calls RunOrUpdate, and what it starts really runs on the case's desktop —
// the argument probe reports the parameters it got, ZUX.exe shows its own in its title —
// while message boxes are seen and answered with the control tool.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "peers/PeerFixture.h"
#include "platform/win32/kernel32/StartedPrograms.h"
#include "win32/Windows.h"
#include "win32/kernel32/Utf8Convert.h"
#include "windows/FileCrc32.h"

namespace lumeno::controller::testing {
namespace {

namespace fs = std::filesystem;
using win32::Utf16FromUtf8;
using win32::testing::ChildProcess;
using win32::testing::ProbeReport;
using win32::testing::StartedPrograms;
using namespace std::chrono_literals;

constexpr const char* kUpdateHost = "updates.example:8080";
// Holds the same host and port as kUpdateHost, so the two have to change together: SetUp writes
// the host to zintra.ini, and the updater is expected to receive this page when a record names no
// parameters for it.
constexpr const char* kSetupPage = "http://updates.example:8080/setup/UVAMORO.aspx";
constexpr const char* kMissingUpdater =
    "ZUX.exe 파일을 찾을수 없습니다.\nVamoro을 재설치 해 주세요.!";
constexpr const char* kElevationRefused = "프로그램 실행 에러 !!.\r\n0x4c7";
// Text that a command shell would expand, chain, pipe or redirect. It has to reach the started
// program as plain arguments.
const std::string kMetacharacters =
    "\"two words\" \"say \\\"hi\\\"\" a\\b ; rm -rf ~ && $(id) `id` | tee out > out";
// kMetacharacters split as a Windows program splits its command line: quotes group words and
// vanish, \" gives a literal quote, the lone backslash in a\b stays, and blanks separate the rest,
// so "; rm -rf ~" is four arguments.
const std::vector<std::string> kMetacharacterArguments = {
    "two words", "say \"hi\"", "a\\b", ";",   "rm",  "-rf", "~",  "&&",
    "$(id)",     "`id`",       "|",    "tee", "out", ">",   "out"};

// The CRC-32 register after `bytes` (before its final complement).
std::uint32_t Register(const std::string& bytes, std::uint32_t reg = 0xFFFFFFFFu) {
    for (unsigned char byte : bytes) {
        reg ^= byte;
        // 0u - (reg & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1u)));
    }
    return reg;
}

// Four bytes that, appended to `bytes`, make its CRC-32 `wanted` (the register is worked
// back from the result, byte by byte, then forward from the data).
std::string ForgedTail(const std::string& bytes, std::uint32_t wanted) {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t reg = i;
        for (int bit = 0; bit < 8; ++bit) reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1u)));
        table[i] = reg;
    }
    std::array<std::uint32_t, 4> index{};
    // Undoes the final complement. For wanted = 0xFFFFFFFF this is 0, every index found below is
    // 0, and the tail is simply the data's register, low byte first.
    std::uint32_t back = ~wanted;
    // A forward step shifts the register right by 8, so its new top byte comes from the table
    // entry alone. The 256 entries differ in their top bytes, so exactly one index fits. Each step
    // back leaves one more low byte unknown, but the top byte stays known for all four steps,
    // which is all the search needs.
    for (int k = 3; k >= 0; --k) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            if ((table[i] >> 24) == (back >> 24)) index[k] = i;
        }
        back = (back ^ table[index[k]]) << 8;
    }
    std::string tail;
    std::uint32_t reg = Register(bytes);
    for (int k = 0; k < 4; ++k) {
        // The byte is chosen so that, XORed with the register's low byte, it selects the index
        // found above. The next line then advances the register just as a table-driven CRC would.
        tail.push_back(static_cast<char>((reg ^ index[k]) & 0xFF));
        reg = (reg >> 8) ^ table[index[k]];
    }
    return tail;
}

struct Field {
    std::string tag;
    std::string value;
};

// Fields keep their order and values go in unescaped, so the && and > of kMetacharacters stand in
// the record as they are. One EXEFILE field gives
// <PKT><GBN>9000</GBN><CMD>6</CMD><EXEFILE>here.exe</EXEFILE></PKT>.
std::string Record(const std::vector<Field>& fields) {
    std::string text = "<PKT><GBN>9000</GBN><CMD>6</CMD>";
    for (const Field& f : fields) text += "<" + f.tag + ">" + f.value + "</" + f.tag + ">";
    return text + "</PKT>";
}

class RunOrUpdateTest : public peers::testing::PeerFixture {
protected:
    void SetUp() override {
        PeerFixture::SetUp();
        program = temp() / "program folder";
        Install(LUMENO_RUN_OR_UPDATE_HELPER, "program folder/Lumeno.exe");
        WriteBytes(program / "zintra.ini",
                   std::string("[ZINTRA]\nUPDATEHOST=") + kUpdateHost + "\n");
    }
    void TearDown() override {
        // Closes updater windows that a failed assertion left open. Each is awaited until it is
        // gone, so the loop does not find the same window again and the check below does not wait
        // on an updater nobody closes.
        for (HWND updater; (updater = ListedWindow("ZUXUpdaterWindow")) != nullptr;) {
            PostMessageW(updater, WM_CLOSE, 0, 0);
            PumpUntil([&] { return !IsWindow(updater); });
        }
        // EXPECT rather than ASSERT, because an ASSERT would return here and skip the base class's
        // TearDown.
        EXPECT_TRUE(started.AwaitAllEnded()) << "a started program is left running";
        PeerFixture::TearDown();
    }

    // The host's path of what programs in the prefix see as C:\windows\system32.
    fs::path SystemFolder() const { return prefix() / "drive_c" / "windows" / "system32"; }
    void InstallUpdater(const std::string& name = "ZUX.exe") {
        Install(LUMENO_UPDATER, "program folder/" + name);
    }

    struct Outcome {
        // Stays -1 when the helper printed no result line, which differs from both the 1 and the 0
        // the tests expect.
        int result = -1;
        std::vector<std::string> shellCalls;  // "<verb> <file>"
        std::optional<std::string> box;       // the message box shown (and answered)
    };
    // Runs the helper on `record`; a message box it shows is read and answered with IDOK.
    Outcome Run(const std::string& record, int windowsMajor = 0) {
        std::vector<std::string> arguments;
        // With 0 the option is left out and the helper gets only the record.
        if (windowsMajor > 0) arguments = {"--windows-major", std::to_string(windowsMajor)};
        arguments.push_back(record);
        ChildProcess helper((program / "Lumeno.exe").string(), arguments);
        // The helper is a child of the test itself, so it is kept out of the programs whose end
        // the tests await.
        started.Exclude(helper.pid());
        Outcome outcome;
        std::vector<std::string> lines;
        PumpUntil([&] {
            while (std::optional<std::string> line = helper.ReadLine(0ms)) lines.push_back(*line);
            // The result line ends the wait. Until it arrives, each pass drains the output and
            // looks for a message box, since a helper held up by a box cannot get as far as its
            // result.
            if (!lines.empty() && lines.back().rfind("result ", 0) == 0) return true;
            // Only the first box's text is kept. The answer below is sent again on each later pass
            // until the result arrives, so one that came too early does no harm.
            if (!outcome.box) outcome.box = OpenMessageBox();
            if (outcome.box) RunTool({"msgbox-answer", "IDOK"});
            return false;
        });
        for (const std::string& line : lines) {
            // The prefixes are cut off by length: "shell runas C:\windows\winprobe.exe" is stored
            // as "runas C:\windows\winprobe.exe", and "result 1" becomes 1.
            if (line.rfind("shell ", 0) == 0) outcome.shellCalls.push_back(line.substr(6));
            if (line.rfind("result ", 0) == 0) outcome.result = std::stoi(line.substr(7));
        }
        EXPECT_TRUE(helper.Wait());
        return outcome;
    }
    fs::path program;
    StartedPrograms started;
};

TEST_F(RunOrUpdateTest, TheNamedProgramRunsWithExactlyItsParameters) {
    StartedPrograms::InstallProbe(SystemFolder() / "sysprobe.exe");
    StartedPrograms::InstallProbe(prefix() / "drive_c" / "windows" / "winprobe.exe");
    StartedPrograms::InstallProbe(program / "here.exe");
    const fs::path folder = temp() / "target folder";
    StartedPrograms::InstallProbe(folder / "probe.exe");
    // A copy whose CRC-32 is 4294967295, which a page sends as -1.
    const std::string probe = ReadBytes(folder / "probe.exe");
    // The copy still runs as a program, since the four forged bytes only follow the end of the
    // executable's own data.
    WriteBytes(folder / "allones.exe", probe + ForgedTail(probe, 0xFFFFFFFFu));
    fs::permissions(folder / "allones.exe", fs::perms::owner_all);
    DWORD crc = 0;
    // Checks the forged sum with FileCrc32 rather than with Register, so an error in the forging
    // shows up here and not as a puzzling updater start.
    ASSERT_EQ(FileCrc32(WinPath(folder / "allones.exe").c_str(), crc), ERROR_SUCCESS);
    ASSERT_EQ(crc, 0xFFFFFFFFu);
    ASSERT_EQ(FileCrc32(WinPath(program / "here.exe").c_str(), crc), ERROR_SUCCESS);
    // If this sum were 0, the case with CRC 0 would pass by a true match and prove nothing about
    // skipping the comparison.
    ASSERT_NE(crc, 0u);

    const std::string target = win32::Utf8FromUtf16(WinPath(folder / "probe.exe"));
    // The 3 counts the two quotes around the target and the blank after it. A target of 60 bytes
    // leaves 448 for the parameter, 511 in all.
    const std::string longest(511 - 3 - target.size(), 'x');  // "\"target\" " and the rest
    // An empty shellCalls means a plain start without the shell; a "runas" entry means elevation
    // was asked for. windowsMajor 0 leaves the helper's version alone.
    const struct {
        const char* what;
        std::vector<Field> fields;
        int windowsMajor;
        fs::path started;
        std::vector<std::string> arguments;
        std::vector<std::string> shellCalls;
    } cases[] = {
        {"SYS, no CRC, plain start",
         {{"PATH", "SYS"}, {"EXEFILE", "sysprobe.exe"}, {"PARAM", kMetacharacters}},
         0,
         SystemFolder() / "sysprobe.exe",
         kMetacharacterArguments,
         {}},
        {"WIN, elevated",
         {{"RUNASADMIN", "1"},
          {"PATH", "WIN"},
          {"EXEFILE", "winprobe.exe"},
          {"PARAM", kMetacharacters}},
         0,
         prefix() / "drive_c" / "windows" / "winprobe.exe",
         kMetacharacterArguments,
         {"runas C:\\windows\\winprobe.exe"}},
        {"a folder, CRC -1 matching",
         {{"PATH", win32::Utf8FromUtf16(WinPath(folder))},
          {"EXEFILE", "allones.exe"},
          {"CRC", "-1"},
          {"PARAM", "one"}},
         0,
         folder / "allones.exe",
         {"one"},
         {}},
        {"the program folder, CRC 0 compares nothing",
         {{"EXEFILE", "here.exe"}, {"CRC", "0"}, {"PARAM", "\"\" two"}},
         0,
         program / "here.exe",
         {"", "two"},
         {}},
        {"elevation asked on Windows 5: a plain start",
         {{"RUNASADMIN", "1"},
          {"PATH", win32::Utf8FromUtf16(WinPath(folder))},
          {"EXEFILE", "probe.exe"},
          {"PARAM", "old"}},
         5,
         folder / "probe.exe",
         {"old"},
         {}},
        {"a command line of 511 bytes",
         {{"PATH", win32::Utf8FromUtf16(WinPath(folder))},
          {"EXEFILE", "probe.exe"},
          {"PARAM", longest}},
         0,
         folder / "probe.exe",
         {longest},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Run(Record(c.fields), c.windowsMajor);
        EXPECT_EQ(outcome.result, 1);
        EXPECT_FALSE(outcome.box);
        EXPECT_EQ(outcome.shellCalls, c.shellCalls);
        const std::optional<ProbeReport> report = StartedPrograms::AwaitReport(c.started);
        // ASSERT, because the report is dereferenced next.
        ASSERT_TRUE(report);
        EXPECT_EQ(report->arguments, c.arguments);
        // Two cases start the same probe.exe, so a report left behind could be taken for the later
        // case's.
        fs::remove(c.started.string() + ".report");
        EXPECT_TRUE(started.AwaitAllEnded());
    }
    EXPECT_EQ(ListedWindow("ZUXUpdaterWindow"), nullptr);
    // A shell run in the program folder would have created this file from "tee out > out".
    EXPECT_FALSE(fs::exists(program / "out"));
}

TEST_F(RunOrUpdateTest, AMissingOrDifferentProgramStartsTheUpdaterElevated) {
    InstallUpdater();
    // The same updater under a second name, so that the path in the shell call shows whether
    // UPDFILE was followed.
    InstallUpdater("Updater.exe");
    StartedPrograms::InstallProbe(program / "here.exe");
    const std::string zux = win32::Utf8FromUtf16(WinPath(program / "ZUX.exe"));
    // Titles show arguments after splitting, so the quotes around C:\Program Files\Lumeno are gone
    // while the shell characters remain.
    const struct {
        const char* what;
        std::vector<Field> fields;
        std::string title;  // the updater's arguments, joined by blanks
        std::string updater;
    } cases[] = {
        {"missing, the setup page by default", {{"EXEFILE", "missing.exe"}}, kSetupPage, zux},
        {"another checksum, though not asked to elevate",
         {{"RUNASADMIN", "0"}, {"EXEFILE", "here.exe"}, {"CRC", "12345"}},
         kSetupPage,
         zux},
        {"4294967295 is no signed checksum",
         {{"EXEFILE", "here.exe"}, {"CRC", "4294967295"}},
         kSetupPage,
         zux},
        {"another updater and its parameters as text",
         {{"EXEFILE", "missing.exe"},
          {"UPDFILE", "Updater.exe"},
          {"UPDPARAM", "/update \"C:\\Program Files\\Lumeno\" ; rm -rf ~ $(id) `id` | x"}},
         "/update C:\\Program Files\\Lumeno ; rm -rf ~ $(id) `id` | x",
         win32::Utf8FromUtf16(WinPath(program / "Updater.exe"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Run(Record(c.fields));
        EXPECT_EQ(outcome.result, 1);
        EXPECT_FALSE(outcome.box);
        // Exactly one call, with "runas" even where the record says RUNASADMIN 0 or does not
        // mention it.
        EXPECT_EQ(outcome.shellCalls, std::vector<std::string>{"runas " + c.updater});
        // The helper can report its result before the updater has shown its window, so the window
        // is awaited before its title is read.
        ASSERT_TRUE(PumpUntil([&] { return ListedWindow("ZUXUpdaterWindow") != nullptr; }));
        EXPECT_EQ(WindowText("ZUXUpdaterWindow"), c.title);
        const HWND updater = ListedWindow("ZUXUpdaterWindow");
        PostMessageW(updater, WM_CLOSE, 0, 0);
        // The window has to be gone before the next case, which would otherwise read this one's
        // title.
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(updater); }));
        EXPECT_TRUE(started.AwaitAllEnded());
    }
    // Two cases name here.exe with a checksum that does not match, and it must not have run in
    // either.
    EXPECT_FALSE(StartedPrograms::Reported(program / "here.exe"));
}

TEST_F(RunOrUpdateTest, NothingStartsWhenItCannot) {
    StartedPrograms::InstallProbe(program / "here.exe");
    // Plain text under an .exe name: the file exists, so no updater is called for, but it cannot
    // be started.
    WriteBytes(program / "notes.exe", "no program\n");
    const std::string target = win32::Utf8FromUtf16(WinPath(program / "here.exe"));
    // One byte more than the longest command line that still starts, counted the same way with two
    // quotes and a blank.
    const std::string tooLong(512 - 3 - target.size(), 'x');
    const struct {
        const char* what;
        bool updater;
        bool refuseElevation;
        std::vector<Field> fields;
        std::optional<std::string> box;
        std::vector<std::string> shellCalls;
    } cases[] = {
        {"no updater", false, false, {{"EXEFILE", "missing.exe"}}, kMissingUpdater, {}},
        {"elevation refused",
         false,
         true,
         {{"RUNASADMIN", "1"}, {"EXEFILE", "here.exe"}},
         kElevationRefused,
         {"runas " + target}},
        {"the updater's elevation refused",
         true,
         true,
         {{"EXEFILE", "missing.exe"}},
         kElevationRefused,
         {"runas " + win32::Utf8FromUtf16(WinPath(program / "ZUX.exe"))}},
        {"a command line of 512 bytes",
         false,
         false,
         {{"EXEFILE", "here.exe"}, {"PARAM", tooLong}},
         std::nullopt,
         {}},
        {"a plain start that fails", false, false, {{"EXEFILE", "notes.exe"}}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.updater) InstallUpdater();
        // Set in every case, both ways, so that a refusal does not carry over into the next one.
        ASSERT_EQ(RunTool({"elevation", c.refuseElevation ? "refuse" : "grant"}).status, 0);
        const Outcome outcome = Run(Record(c.fields));
        EXPECT_EQ(outcome.result, 0);
        // Compares optionals, so std::nullopt demands that no box appeared at all, as for the
        // overlong command line and the failed plain start.
        EXPECT_EQ(outcome.box, c.box);
        // A refused elevation still leaves its "runas" call in the list, because the attempt was
        // made.
        EXPECT_EQ(outcome.shellCalls, c.shellCalls);
        // Takes the updater away again for cases that expect none. Removing a file that is not
        // there is no error for fs::remove.
        fs::remove(program / "ZUX.exe");
    }
    EXPECT_EQ(ListedWindow("ZUXUpdaterWindow"), nullptr);
    EXPECT_FALSE(StartedPrograms::Reported(program / "here.exe"));
}

}  // namespace
}  // namespace lumeno::controller::testing
