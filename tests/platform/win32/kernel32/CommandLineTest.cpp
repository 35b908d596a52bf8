/*
 * Checks the command line and module path a program sees in Windows form. Quoting is compared with
 * literal text and then split again, so QuoteArgument and CommandLineSplitter have to agree with
 * each other. Expected paths come from the running executable's link in /proc, because the build
 * folder differs between machines. The default command line is read from a child process, which
 * the arguments set here by another test cannot reach.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/win32/kernel32/ChildProcess.h"
#include "win32/kernel32/CommandLine.h"
#include "win32/kernel32/CommandLineSplitter.h"
#include "win32/kernel32/ModuleFileName.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/kernel32/WinError.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::win32 {
namespace {

std::u16string ThisExecutable() {
    char target[4096];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", target, sizeof target);
    return WindowsPathFromLinux(std::string(target, static_cast<std::size_t>(length)));
}

// The Windows splitting rules for arguments after the program name.
std::vector<std::u16string> SplitLikeWindows(std::u16string_view line) {
    return CommandLineSplitter::SplitArguments(line);
}

TEST(CommandLine, QuotesOnlyArgumentsThatNeedIt) {
    // Backslashes double only where a quote follows, and the closing quote counts. The argument
    // ending in one backslash therefore ends in two before the closing quote, while the two that
    // open the server path stay as they are. A backslash before an inner quote becomes three: two
    // for itself and one to escape the quote.
    const struct {
        std::u16string argument;
        std::u16string quoted;
    } cases[] = {
        {u"lumeno://room?seq=3&x=1", u"lumeno://room?seq=3&x=1"},
        {u"C:\\dir\\file", u"C:\\dir\\file"},
        {u"", u"\"\""},
        {u"two words", u"\"two words\""},
        {u"tab\there", u"\"tab\there\""},
        {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
        {u"ends in \\", u"\"ends in \\\\\""},
        {u"a\\\"b", u"\"a\\\\\\\"b\""},
        {u"\\\\server path\\", u"\"\\\\server path\\\\\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromUtf16(c.argument));
        const std::u16string quoted = ProcessCommandLine::QuoteArgument(c.argument);
        EXPECT_EQ(quoted, c.quoted);
        EXPECT_EQ(SplitLikeWindows(quoted), std::vector<std::u16string>{c.argument});
    }
}

TEST(CommandLine, ShowsExecutableInQuotesThenArguments) {
    const char* argv[] = {"whatever-argv0", "lumeno://main", "two words", "", "x\"y"};
    ProcessCommandLine::SetArguments(5, argv);
    const std::u16string line = GetCommandLineW();
    const std::u16string exe = u"\"" + ThisExecutable() + u"\"";
    // Fatal on mismatch, because the checks below cut the line at this length and would otherwise
    // compare unrelated text.
    ASSERT_EQ(line.substr(0, exe.size()), exe);
    // The first argv entry does not appear anywhere: the executable's real path takes its place.
    // The empty argument has to show as a pair of quotes, or it would vanish when the line is
    // split.
    EXPECT_EQ(line.substr(exe.size()), u" lumeno://main \"two words\" \"\" \"x\\\"y\"");
    EXPECT_EQ(SplitLikeWindows(line.substr(exe.size())),
              (std::vector<std::u16string>{u"lumeno://main", u"two words", u"", u"x\"y"}));
}

TEST(CommandLine, DefaultsToTheProcessArguments) {
    testing::ChildProcess child(testing::KernelHelperPath(), {"cmdline", "a b", "c"});
    const std::u16string exe = WindowsPathFromLinux(testing::KernelHelperPath());
    EXPECT_EQ(child.ReadLine(), Utf8FromUtf16(u"\"" + exe + u"\" cmdline \"a b\" c"));
}

TEST(ModuleFileName, GivesExecutableWithWindowsTruncation) {
    const std::u16string exe = ThisExecutable();
    ASSERT_EQ(exe.substr(0, 3), u"Z:\\");
    // The filler makes a missing terminator visible: the string read back would run on into '#'
    // characters.
    std::vector<WCHAR> buffer(exe.size() + 8, u'#');

    // An exact fit: the size passed counts the terminator, the size returned does not.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(exe.size() + 1)),
              exe.size());
    EXPECT_EQ(std::u16string(buffer.data()), exe);

    // One character short: the path is cut, still terminated, and the size is returned.
    SetLastError(0);
    const auto shorter = static_cast<DWORD>(exe.size());
    // For a path of 10 characters and a size of 10, the buffer gets 9 characters and a terminator,
    // and the result is 10. The return value equal to the size is thus the sign of a cut path.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), shorter), shorter);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer.data()), exe.substr(0, exe.size() - 1));

    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1234), buffer.data(), 100), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
}  // namespace lumeno::win32
