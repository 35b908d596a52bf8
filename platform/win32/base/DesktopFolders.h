// The two per-user folders the layer keeps its state in.
//
// - The desktop session: a runtime folder for what lives only while processes run (the
//   named mutexes' lock files, the processes' window sockets). LUMENO_SESSION_DIR, or
//   else $XDG_RUNTIME_DIR/lumeno-session, or else /tmp/lumeno-session-<uid>. It must be a
//   real folder (not a symbolic link) owned by the user and closed to group and others
//   (mode 0700): another user who could reach it could fake mutexes or windows, so any
//   other folder is refused. Trailing slashes are dropped (the folder is the one named,
//   never what a link of that name points to); a path ending in "." or ".." is refused.
// - The prefix: a persistent folder for the registry hives and drive C: (<prefix>/drive_c).
//   LUMENO_PREFIX, or else $HOME/.lumeno.
//
// Both are looked up on every call, so a test that sets the variables gets its own
// folders. A missing folder is made (mode 0700; only the last path component, its parent
// must exist), as is the prefix's drive_c — except by ExistingSession, which only looks
// (for the control tool: a missing session is "no desktop session in <folder>").
//
// Thread: any thread; the environment must not change while a call runs.
#pragma once

#include <string>

namespace lumeno::win32 {

// A folder, or the reason why there is none (error not empty).
struct FolderLookup {
    std::string path;
    std::string error;
    bool ok() const { return error.empty(); }
};

class DesktopFolders {
public:
    static FolderLookup Session();
    static FolderLookup ExistingSession();
    static FolderLookup Prefix();
};

}  // namespace lumeno::win32
