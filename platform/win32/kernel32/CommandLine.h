// GetCommandLineW: the process's command line in Windows form — the executable's path
// (ModuleFileName.h) in double quotation marks, then each argument after a blank,
// quoted by the Windows argument rules only when it needs it, so that the Windows
// argument splitting (CommandLineToArgvW) gives the arguments back unchanged.
//
// The arguments are those main() got, when it handed them over with SetArguments, or
// else those in /proc/self/cmdline.
//
// Thread: SetArguments once at start, before other threads run; GetCommandLineW from any
// thread afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win32/WinTypes.h"

// The command line; the text stays valid until the next SetArguments.
LPWSTR GetCommandLineW();

namespace lumeno::win32 {

class ProcessCommandLine {
public:
    // argv[0] is the program as started; its path is taken from the executable itself.
    static void SetArguments(int argc, const char* const* argv);
    // The arguments after argv[0], as GetCommandLineW joins them (UTF-8, as main got them).
    static std::vector<std::string> Arguments();

    // One argument as the Windows rules want it on a command line: as it is when it is
    // not empty and holds no blank, tab, line feed, vertical tab or '"'; otherwise in
    // double quotation marks, with every '"' and the backslashes right before a '"' or
    // the closing mark escaped by backslashes.
    static std::u16string QuoteArgument(std::u16string_view argument);
};

}  // namespace lumeno::win32
