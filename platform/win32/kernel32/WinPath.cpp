/*
 * Rewrites path text in both directions without checking that the file exists. The two directions
 * are not inverses: with an absolute prefix, a C: path turned into its Linux form comes back as a
 * Z: path.
 */
#include "win32/kernel32/WinPath.h"

#include "win32/base/DesktopFolders.h"
#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::win32 {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::string WithForwardSlashes(std::u16string_view path) {
    std::string result = Utf8FromUtf16(path);
    // Working on bytes is enough: in UTF-8 no part of a multi-byte character equals '\'.
    for (char& c : result) {
        if (c == '\\') c = '/';
    }
    return result;
}

// The Linux folder a drive letter stands for, or nullopt.
std::optional<std::string> DriveRoot(char16_t letter) {
    switch (letter) {
        case u'Z':
        case u'z':
            // Empty rather than "/", because the caller supplies the separator: "Z:\a" becomes ""
            // + "/a".
            return std::string();
        case u'C':
        case u'c': {
            const FolderLookup prefix = DesktopFolders::Prefix();
            if (!prefix.ok()) return std::nullopt;
            return prefix.path + "/drive_c";
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> LinuxPathFromWindows(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':') {
        const std::optional<std::string> root = DriveRoot(path[0]);
        if (!root) return std::nullopt;
        std::u16string_view rest = path.substr(2);
        // "Z:" and "Z:name" name the drive's root folder and a name in it.
        if (rest.empty() || !IsSeparator(rest.front()))
            return *root + "/" + WithForwardSlashes(rest);
        return *root + WithForwardSlashes(rest);
    }
    // Without this test "\\server\share" would turn into "//server/share", a local path. A single
    // leading separator passes on and gives a rooted path.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return std::nullopt;
    return WithForwardSlashes(path);
}

std::u16string WindowsPathFromLinux(std::string_view linuxPath) {
    std::u16string windows = Utf16FromUtf8(linuxPath);
    for (char16_t& c : windows) {
        if (c == u'/') c = u'\\';
    }
    // Relative and empty paths get no drive; "/" becomes "Z:\".
    if (!windows.empty() && windows.front() == u'\\') windows.insert(0, u"Z:");
    return windows;
}

}  // namespace lumeno::win32
