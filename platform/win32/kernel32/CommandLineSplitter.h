// Splitting a Windows command line the way the C runtime splits it into main's argv (the
// rules CommandLineToArgvW also follows for the arguments), so that a program started by
// the layer receives exactly the arguments a Windows program would.
//
// The program name, the first item: leading blanks and tabs are skipped; it runs up to the
// next blank or tab outside double quotation marks; a quotation mark only opens or closes
// (it is not kept) and backslashes are plain characters.
//
// Each argument after it:
// - blanks and tabs outside quotation marks separate arguments;
// - a quotation mark opens or closes a quoted part, in which blanks and tabs are kept;
//   inside a quoted part, two quotation marks in a row are one literal quotation mark;
// - 2n backslashes before a quotation mark give n backslashes and the mark opens or
//   closes; 2n+1 backslashes before it give n backslashes and a literal quotation mark;
// - backslashes anywhere else are plain characters;
// - a quoted part left open runs to the end of the line.
// A NUL character ends the line, as it ends a C string.
//
// ProcessCommandLine::QuoteArgument (CommandLine.h) is the inverse for one argument.
//
// Thread: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumeno::win32 {

struct SplitCommandLine {
    std::u16string program;
    std::vector<std::u16string> arguments;
};

class CommandLineSplitter {
public:
    // A whole command line: the program name, then its arguments.
    static SplitCommandLine Split(std::u16string_view commandLine);
    // Parameters only (what ShellExecute's lpParameters holds): every item is an argument.
    static std::vector<std::u16string> SplitArguments(std::u16string_view parameters);
};

}  // namespace lumeno::win32
