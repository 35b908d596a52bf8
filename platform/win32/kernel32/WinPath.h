// Windows paths as the system writes them, mapped onto Linux paths as Wine maps them:
// drive Z: is the root "/", drive C: is <prefix>/drive_c (DesktopFolders). Both '\' and
// '/' separate components; names keep their case (no case folding).
//
// Windows form -> Linux form:
//   "Z:\a\b" -> "/a/b"    "C:\x" -> "<prefix>/drive_c/x"    "z:/a" -> "/a"
//   "\a\b"   -> "/a/b"    (rooted without a drive: drive Z:)
//   "a\b"    -> "a/b"     (relative: to the process's current folder)
// Other drives, UNC names ("\\server\share") and device names ("\\?\", "\\.\") have no
// Linux form.
//
// Linux form -> Windows form: "/a/b" -> "Z:\a\b"; a relative path only has its
// separators turned. (A Linux name that contains '\' cannot be told apart from two
// names afterwards; the layer does not make such names.)
//
// Thread: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeno::win32 {

// UTF-8 Linux path for a Windows path, or nullopt when it has none (see above) or
// when drive C: is asked for and the prefix is unavailable.
std::optional<std::string> LinuxPathFromWindows(std::u16string_view windowsPath);

// Windows path for a UTF-8 Linux path.
std::u16string WindowsPathFromLinux(std::string_view linuxPath);

}  // namespace lumeno::win32
