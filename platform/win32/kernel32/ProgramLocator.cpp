/*
 * Turns a Windows program name into a Linux path or a Win32 error code. Locate decides from the
 * shape of the name which Windows path or paths to try, and Check maps each to Linux and asks the
 * file system what is there. Nothing is opened or kept, so an answer describes only the moment of
 * the call.
 */
#include "win32/kernel32/ProgramLocator.h"

#include <sys/stat.h>

#include <cerrno>

#include "win32/kernel32/WinError.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::win32 {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// A colon in second place counts as a drive, so "C:tool.exe" is not relative and reaches Check
// unchanged.
bool IsRelative(std::u16string_view path) {
    return !path.empty() && !IsSeparator(path.front()) && !(path.size() >= 2 && path[1] == u':');
}

LocatedProgram Check(std::u16string_view windowsPath) {
    const std::optional<std::string> linux = LinuxPathFromWindows(windowsPath);
    if (!linux || linux->empty()) return {"", ERROR_PATH_NOT_FOUND};
    struct stat st {};
    if (stat(linux->c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {"", ERROR_ACCESS_DENIED};
        return {*linux, ERROR_SUCCESS};
    }
    if (errno == ENOTDIR) return {"", ERROR_PATH_NOT_FOUND};
    // The failed stat does not tell a missing file from a missing folder, so the parent is looked
    // at too: for "/a/b/c" that is "/a/b". A slash at index 0 needs no look, as the root exists.
    const std::size_t slash = linux->find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        struct stat folder {};
        if (stat(linux->substr(0, slash).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
            return {"", ERROR_PATH_NOT_FOUND};
    }
    return {"", ERROR_FILE_NOT_FOUND};
}

bool IsBareName(std::u16string_view name) {
    return !name.empty() && name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// `folder` and `name` joined by one backslash.
std::u16string Join(std::u16string_view folder, std::u16string_view name) {
    std::u16string joined(folder);
    while (!joined.empty() && IsSeparator(joined.back())) joined.pop_back();
    return joined + u"\\" + std::u16string(name);
}

}  // namespace

LocatedProgram ProgramLocator::Locate(std::u16string_view name,
                                      const std::vector<std::u16string>& searchFolders,
                                      std::u16string_view base) {
    if (name.empty()) return {"", ERROR_FILE_NOT_FOUND};
    if (IsBareName(name)) {
        for (const std::u16string& folder : searchFolders) {
            // Joined with an empty folder, "a.exe" would become "\a.exe", a path from the root.
            if (folder.empty()) continue;
            LocatedProgram found = Check(Join(folder, name));
            // Any error moves the search on, so a directory called like the program does not hide
            // a file in a later folder.
            if (found.error == ERROR_SUCCESS) return found;
        }
        return {"", ERROR_FILE_NOT_FOUND};
    }
    if (IsRelative(name) && !base.empty()) return Check(Join(base, name));
    return Check(name);
}

}  // namespace lumeno::win32
