/*
 * Carries out a shell request in two steps: the entry points record the call, then Execute chooses
 * by verb and file between the desktop's opener, a program start and a refusal. Inside, each
 * outcome is a Win32 error code, with ERROR_SUCCESS for a start. The entry points turn that code
 * into the shell's small numbers, and ShellExecuteExW also sets it as the last error.
 */
#include "win32/shell32/ShellExecute.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "win32/base/ElevationPolicy.h"
#include "win32/kernel32/CommandLineSplitter.h"
#include "win32/kernel32/ProcessLauncher.h"
#include "win32/kernel32/ProgramLocator.h"
#include "win32/kernel32/SystemFolders.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/kernel32/WinError.h"
#include "win32/kernel32/WinPath.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/Recorder.h"
#include "win32/win32u/UserLock.h"

using namespace lumeno::win32;

namespace {

constexpr ULONG_PTR kStarted = 42;  // any value above 32 means success
constexpr const char* kOpenerVariable = "LUMENO_URL_OPENER";
constexpr const char* kDefaultOpener = "xdg-open";

// A null string from the caller becomes an empty one, so the code below needs no null checks.
std::u16string Text(LPCWSTR s) { return s != nullptr ? s : u""; }

// Changes only A to Z, so the result does not depend on the locale.
std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// `prefix` must be given in lower case, since only `text` is lowered.
bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

bool IsWebAddress(const std::u16string& file) {
    return StartsWith(file, u"http://") || StartsWith(file, u"https://");
}

// "scheme:..." with a scheme of two or more characters (one letter and ':' is a drive).
bool IsAddress(const std::u16string& file) {
    const std::size_t colon = file.find(u':');
    // In "C:\a.exe" the colon is at 1, so it is a path; in "file:x" it is at 4, so the characters
    // before it are checked as a scheme.
    if (colon == std::u16string::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char16_t c = file[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        // Digits, '+', '-' and '.' may follow the first character but not be it: "a1:" passes,
        // "1a:" does not.
        if (!letter && (i == 0 || !other)) return false;
    }
    return true;
}

bool IsProgramName(const std::u16string& file) {
    // The size test comes first because size() - 4 would wrap round for a shorter name.
    return file.size() >= 4 && Lower(file.substr(file.size() - 4)) == u".exe";
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The opener's file: a name with a folder as it is, a bare name from PATH.
std::string FindOpener() {
    const char* configured = std::getenv(kOpenerVariable);
    // A variable that is set but empty counts as not set.
    const std::string opener = configured != nullptr && *configured ? configured : kDefaultOpener;
    if (opener.find('/') != std::string::npos) return opener;
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    for (;;) {
        const std::size_t colon = folders.find(':');
        // Without a further colon, substr takes the whole rest, so the last folder is tried before
        // the loop gives up.
        const std::string folder(folders.substr(0, colon));
        // An empty entry stands for the current folder: "/usr/bin::/bin" is tried as /usr/bin,
        // ".", then /bin.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + opener;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) return {};
        folders.remove_prefix(colon + 1);
    }
}

DWORD OpenAddress(const std::u16string& address) {
    const std::string opener = FindOpener();
    if (opener.empty()) return ERROR_NO_ASSOCIATION;
    // Whatever the reason the opener did not start, the caller sees the address as having no
    // association.
    return ProcessLauncher::Start({opener, {Utf8FromUtf16(address)}, ""}) == 0
               ? ERROR_SUCCESS
               : ERROR_NO_ASSOCIATION;
}

// The Linux working folder for `directory` (empty: the current one), or an error.
DWORD WorkingFolder(const std::u16string& directory, std::string& folder) {
    // `folder` is left as the caller set it, here empty.
    if (directory.empty()) return ERROR_SUCCESS;
    const std::optional<std::string> linux = LinuxPathFromWindows(directory);
    struct stat st {};
    if (!linux || linux->empty() || stat(linux->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    folder = *linux;
    return ERROR_SUCCESS;
}

DWORD StartProgram(const std::u16string& file, const std::u16string& parameters,
                   const std::u16string& directory, bool elevate) {
    // The order of the checks decides which error is reported: a file that cannot be located gives
    // the locator's error whatever its name ends in.
    const LocatedProgram program =
        ProgramLocator::Locate(file, {directory, u".", kSystemFolder, kWindowsFolder}, directory);
    if (program.error != ERROR_SUCCESS) return program.error;
    if (!IsProgramName(file)) return ERROR_NO_ASSOCIATION;
    ProcessLaunch launch{program.path, {}, ""};
    if (const DWORD error = WorkingFolder(directory, launch.folder)) return error;
    // Asked after the program and its working folder were found good, so a request that would fail
    // anyway never reaches the policy.
    if (elevate && !ElevationPolicy::Granted()) return ERROR_CANCELLED;
    for (const std::u16string& argument : CommandLineSplitter::SplitArguments(parameters))
        launch.arguments.push_back(Utf8FromUtf16(argument));
    // Start returns 0 or an error number of its own kind, which StartError turns into a Win32
    // error.
    const int error = ProcessLauncher::Start(launch);
    return error == 0 ? ERROR_SUCCESS : ProcessLauncher::StartError(error);
}

DWORD Execute(const std::u16string& verb, const std::u16string& file,
              const std::u16string& parameters, const std::u16string& directory) {
    const std::u16string lowerVerb = Lower(verb);
    const bool elevate = lowerVerb == u"runas";
    if (!lowerVerb.empty() && lowerVerb != u"open" && !elevate) return ERROR_NO_ASSOCIATION;
    // Must come before IsAddress, which also accepts http: and https: and would refuse them. An
    // address cannot be elevated, so "runas" has no association here.
    if (IsWebAddress(file)) return elevate ? ERROR_NO_ASSOCIATION : OpenAddress(file);
    if (IsAddress(file)) return ERROR_NO_ASSOCIATION;
    return StartProgram(file, parameters, directory, elevate);
}

// The shell's own code (32 or less) for a failure.
ULONG_PTR ShellCode(DWORD error) {
    // Several errors share the default: a refused elevation (ERROR_CANCELLED) comes out as
    // SE_ERR_ACCESSDENIED. Every result is 32 or less, which callers read as failure.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return SE_ERR_FNF;
        case ERROR_PATH_NOT_FOUND:
            return SE_ERR_PNF;
        case ERROR_NOT_ENOUGH_MEMORY:
            return SE_ERR_OOM;
        case ERROR_BAD_FORMAT:
            return ERROR_BAD_FORMAT;
        case ERROR_NO_ASSOCIATION:
            return SE_ERR_NOASSOC;
        default:
            return SE_ERR_ACCESSDENIED;
    }
}

}  // namespace

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, int showCmd) {
    {
        // The inner block releases the lock before Execute, so the file lookups and the process
        // start do not run under it. The record is made even when the request then fails.
        UserLock lock;
        Recorder::Instance().RecordShellExecute({hwnd, Text(operation), Text(file),
                                                 Text(parameters), Text(directory), showCmd, false,
                                                 0});
    }
    const DWORD error = Execute(Text(operation), Text(file), Text(parameters), Text(directory));
    return reinterpret_cast<HINSTANCE>(error == ERROR_SUCCESS ? kStarted : ShellCode(error));
}

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
    // The size is checked before any other field is read, as a caller with another structure
    // layout would have them elsewhere.
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        UserLock lock;
        Recorder::Instance().RecordShellExecute({info->hwnd, Text(info->lpVerb), Text(info->lpFile),
                                                 Text(info->lpParameters), Text(info->lpDirectory),
                                                 info->nShow, true, info->fMask});
    }
    // Cleared before the start, so the caller finds null after success and failure alike.
    info->hProcess = nullptr;
    const DWORD error = Execute(Text(info->lpVerb), Text(info->lpFile), Text(info->lpParameters),
                                Text(info->lpDirectory));
    if (error != ERROR_SUCCESS) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(ShellCode(error));
        SetLastError(error);
        return FALSE;
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(kStarted);
    return TRUE;
}
