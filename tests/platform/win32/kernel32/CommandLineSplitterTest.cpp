// The Windows command-line rules, checked against the C runtime's documented examples and
// the corners a page's parameters can reach: quotes, backslashes before quotes, doubled
// quotes inside quotes, unclosed quotes, tabs and NUL.
#include <gtest/gtest.h>

#include "win32/kernel32/CommandLine.h"
#include "win32/kernel32/CommandLineSplitter.h"
#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::win32 {
namespace {

using Arguments = std::vector<std::u16string>;

TEST(CommandLineSplitter, SplitsArgumentsByTheRuntimesRules) {
    const struct {
        std::u16string line;
        Arguments arguments;
    } cases[] = {
        // The C runtime's own examples.
        {u"\"abc\" d e", {u"abc", u"d", u"e"}},
        {u"a\\\\b d\"e f\"g h", {u"a\\\\b", u"de fg", u"h"}},
        {u"a\\\\\\\"b c d", {u"a\\\"b", u"c", u"d"}},
        {u"a\\\\\\\\\"b c\" d e", {u"a\\\\b c", u"d", u"e"}},
        {u"a\"b\"\" c d", {u"ab\" c d"}},
        // Blanks, tabs and empty arguments.
        {u"", {}},
        {u" \t ", {}},
        {u"  one\t\ttwo  ", {u"one", u"two"}},
        {u"\"\" x \"\"", {u"", u"x", u""}},
        // Quotes inside and around words; an unclosed quote runs to the end.
        {u"\"say \"\"hi\"\"\" next", {u"say \"hi\"", u"next"}},
        {u"\"open to the end", {u"open to the end"}},
        {u"x\"\"y", {u"xy"}},
        {u"\\\"", {u"\""}},
        {u"trailing\\ \\\\", {u"trailing\\", u"\\\\"}},
        {u"\"ends in \\\\\"", {u"ends in \\"}},
        // Shell metacharacters are plain text here.
        {u"; rm -rf x && $(touch y) `z` | w > v",
         {u";", u"rm", u"-rf", u"x", u"&&", u"$(touch", u"y)", u"`z`", u"|", u"w", u">", u"v"}},
        {u"\"a;b|c&d\" 'single quoted'", {u"a;b|c&d", u"'single", u"quoted'"}},
        // A NUL ends the line.
        {std::u16string(u"a b\0c d", 7), {u"a", u"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromUtf16(c.line));
        EXPECT_EQ(CommandLineSplitter::SplitArguments(c.line), c.arguments);
    }
}

TEST(CommandLineSplitter, TakesTheProgramNameWithoutBackslashRules) {
    const struct {
        std::u16string line;
        std::u16string program;
        Arguments arguments;
    } cases[] = {
        {u"\"Z:\\opt\\my apps\\q5v.exe\" 1a2b 77 5 2",
         u"Z:\\opt\\my apps\\q5v.exe",
         {u"1a2b", u"77", u"5", u"2"}},
        {u"C:\\windows\\x.exe \"a b\"", u"C:\\windows\\x.exe", {u"a b"}},
        {u"  \t\"C:\\dir\\\"  tail", u"C:\\dir\\", {u"tail"}},  // no escape in the name
        {u"\"C:\\a b\"c.exe x", u"C:\\a bc.exe", {u"x"}},
        {u"Z:\\opt\\my apps\\x.exe", u"Z:\\opt\\my", {u"apps\\x.exe"}},
        {u"\"unclosed name", u"unclosed name", {}},
        {u"", u"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromUtf16(c.line));
        const SplitCommandLine split = CommandLineSplitter::Split(c.line);
        EXPECT_EQ(split.program, c.program);
        EXPECT_EQ(split.arguments, c.arguments);
    }
}

TEST(CommandLineSplitter, GivesBackWhatQuotingMade) {
    const Arguments arguments = {
        u"",       u"plain",  u"two words", u"tab\there",           u"\"", u"say \"hi\" \\",
        u"\\\\\\", u"a\\\"b", u"$HOME;`",   u"루메노 넷 \"따옴표\""};
    std::u16string line;
    for (const std::u16string& argument : arguments)
        line += ProcessCommandLine::QuoteArgument(argument) + u" ";
    EXPECT_EQ(CommandLineSplitter::SplitArguments(line), arguments);
}

}  // namespace
}  // namespace lumeno::win32
