// Replaces the whole contents of a file so that, at whatever step the save fails or the
// process dies, the file holds either its old contents or its new ones — never a part.
//
// Steps: write a temporary file in the same folder (named "<file>.tmp-<pid>-<n>", mode
// 0600), fsync it, close it, rename it over the file, fsync the folder. A failure before
// the rename removes the temporary file and leaves the old file as it was. A process
// that dies before the rename may leave its temporary file behind; it is never read.
//
// Thread: one saver per file at a time (callers hold the file's lock).
#pragma once

#include <string>
#include <string_view>

#include "win32/base/FileSystemOps.h"

namespace lumeno::win32 {

struct SaveResult {
    int error = 0;          // 0, or the errno of the step that failed
    bool replaced = false;  // the new contents are in place (true also when only the
                            // final folder sync failed)
};

class AtomicFileSaver {
public:
    explicit AtomicFileSaver(FileSystemOps& ops) : ops_(ops) {}

    SaveResult Save(const std::string& path, std::string_view contents);

private:
    int WriteTemporary(const std::string& temporary, std::string_view contents);
    int SyncFolder(const std::string& path);

    FileSystemOps& ops_;
};

}  // namespace lumeno::win32
