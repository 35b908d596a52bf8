// Finds the file a program named in Windows form stands for, as the layer's starts
// (WinExec, ShellExecuteW) look for it.
//
// - A bare file name (no '\', '/' or drive) is looked for in `searchFolders`, in order;
//   the first folder holding a file of that name wins.
// - A relative path with folders is taken from `base` (a Windows folder; empty: this
//   process's current folder).
// - Any other path is taken as it is (WinPath.h maps it to its Linux file).
// A program must be a file: folders are passed over in a search and refused when named.
//
// Thread: any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct LocatedProgram {
    std::string path;  // the Linux path, when error is ERROR_SUCCESS
    // ERROR_FILE_NOT_FOUND (no such file), ERROR_PATH_NOT_FOUND (its folder is missing,
    // or the path has no Linux form), ERROR_ACCESS_DENIED (a folder).
    DWORD error = 0;
};

class ProgramLocator {
public:
    static LocatedProgram Locate(std::u16string_view name,
                                 const std::vector<std::u16string>& searchFolders,
                                 std::u16string_view base);
};

}  // namespace lumeno::win32
