/*
 * Runs a command line in stages: split it, complete the program name, locate the file, convert the
 * arguments to UTF-8, launch. The first stage that fails ends the call with its error code.
 */
#include "win32/kernel32/WinExec.h"

#include "win32/kernel32/CommandLineSplitter.h"
#include "win32/kernel32/ModuleFileName.h"
#include "win32/kernel32/ProcessLauncher.h"
#include "win32/kernel32/ProgramLocator.h"
#include "win32/kernel32/SystemFolders.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

constexpr UINT kStarted = 33;

std::u16string WithExtension(std::u16string name) {
    const std::size_t nameStart = name.find_last_of(u"\\/:");
    const std::size_t dot = name.rfind(u'.');
    // A dot counts only after the last separator. In "a.b\tool" the dot is at 1 and the separator
    // at 3, so ".exe" is added; "tool." already has its dot and stays as it is.
    if (dot == std::u16string::npos || (nameStart != std::u16string::npos && dot < nameStart))
        name += u".exe";
    return name;
}

std::u16string ExecutableFolder() {
    const std::u16string path = ExecutablePath();
    const std::size_t slash = path.rfind(u'\\');
    // The trailing backslash is left off; a path without one gives an empty folder.
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

}  // namespace
}  // namespace lumeno::win32

UINT WinExec(LPCSTR cmdLine, UINT /*showCmd*/) {
    using namespace lumeno::win32;
    const SplitCommandLine split =
        CommandLineSplitter::Split(Utf16FromUtf8(cmdLine != nullptr ? cmdLine : ""));
    if (split.program.empty()) return ERROR_FILE_NOT_FOUND;
    const LocatedProgram program =
        ProgramLocator::Locate(WithExtension(split.program),
                               {ExecutableFolder(), u".", kSystemFolder, kWindowsFolder}, u"");
    if (program.error != ERROR_SUCCESS) return program.error;
    ProcessLaunch launch{program.path, {}, ""};
    for (const std::u16string& argument : split.arguments)
        launch.arguments.push_back(Utf8FromUtf16(argument));
    const int error = ProcessLauncher::Start(launch);
    if (error == 0) return kStarted;
    const DWORD code = ProcessLauncher::StartError(error);
    // Lack of memory is reported as 0; other codes pass through unchanged.
    return code == ERROR_NOT_ENOUGH_MEMORY ? 0 : code;
}
