/*
 * Splits a command line by scanning it once from left to right. Split takes the program name off
 * the front under its simpler rules and passes the rest to SplitArguments, which skips blanks and
 * has NextArgument read one item at a time, moving the shared index forward.
 */
#include "win32/kernel32/CommandLineSplitter.h"

namespace lumeno::win32 {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

// One argument starting at `i` (not at a blank); `i` ends after it.
std::u16string NextArgument(std::u16string_view line, std::size_t& i) {
    std::u16string argument;
    bool quoted = false;
    while (i < line.size()) {
        std::size_t backslashes = 0;
        while (i < line.size() && line[i] == u'\\') ++i, ++backslashes;
        if (i < line.size() && line[i] == u'"') {
            // Three backslashes before a mark give 3 / 2 = 1 backslash, and the odd one left over
            // makes the mark literal.
            argument.append(backslashes / 2, u'\\');
            if (backslashes % 2 == 1) {
                argument.push_back(u'"');
            } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                argument.push_back(u'"');
                // Skips the first mark of the pair; the shared step below skips the second. The
                // quoted part stays open, so "a""b" gives a"b.
                ++i;
            } else {
                quoted = !quoted;
            }
            ++i;
            continue;
        }
        argument.append(backslashes, u'\\');
        // The end must be tested first, as the run of backslashes may have reached it and line[i]
        // would then be out of range.
        if (i == line.size() || (!quoted && IsBlank(line[i]))) break;
        argument.push_back(line[i++]);
    }
    return argument;
}

}  // namespace

SplitCommandLine CommandLineSplitter::Split(std::u16string_view commandLine) {
    const std::u16string_view line = UpToNul(commandLine);
    SplitCommandLine split;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    bool quoted = false;
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
        if (line[i] == u'"') {
            quoted = !quoted;
        } else {
            split.program.push_back(line[i]);
        }
    }
    split.arguments = SplitArguments(line.substr(i));
    return split;
}

std::vector<std::u16string> CommandLineSplitter::SplitArguments(std::u16string_view parameters) {
    const std::u16string_view line = UpToNul(parameters);
    std::vector<std::u16string> arguments;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) break;
        // An item of just "" is still pushed, as an empty argument.
        arguments.push_back(NextArgument(line, i));
    }
    return arguments;
}

}  // namespace lumeno::win32
