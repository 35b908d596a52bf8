// The folder of one chromium run, made under $TMPDIR (else /tmp) as "lumeno-engine-XXXXXX":
// everything chromium would otherwise put into the user's own folders lives here, and
// goes with it —
//
//   tmp/      its TMPDIR: the profile's singleton socket, shared-memory files;
//   config/   its XDG_CONFIG_HOME: the crash reporter's database, should one start;
//   cache/    its XDG_CACHE_HOME: dconf and font caches;
//   home/     its HOME: the certificate store (~/.pki);
//   profile/  the profile, when the run has none of its own (made by chromium);
//   owner.lock  held by the making process for the run's life (an open-file-description
//             lock, which the kernel drops however its holder ends).
//
// Only a process that ends without removing it (killed by SIGKILL) leaves it behind; the
// next run folder made under the same TMPDIR removes such folders: those named so, of this
// user, whose owner.lock is there and held by nobody. A folder without that file (another
// program's, or one whose maker died before it was locked) is never touched.
//
// Thread: any; not copyable. The destructor removes a folder still made.
#pragma once

#include <string>
#include <vector>

namespace lumeno::cef::chromium {

class ChromiumRunFolder {
public:
    static constexpr const char* kOwnerLock = "owner.lock";

    ChromiumRunFolder() = default;
    ~ChromiumRunFolder();
    ChromiumRunFolder(const ChromiumRunFolder&) = delete;
    ChromiumRunFolder& operator=(const ChromiumRunFolder&) = delete;

    // Makes a new run folder with its subfolders, all mode 0700, removing the one made
    // before and the abandoned ones beside it. False with `error` set when it cannot;
    // nothing is left then.
    bool Make(std::string* error);
    // Removes the folder and everything in it. Nothing happens when none is made.
    void Remove();

    // The folder; empty while none is made.
    const std::string& Path() const { return path_; }
    std::string TemporaryProfile() const { return path_ + "/profile"; }
    // The variables that send chromium's own files here, as NAME=value.
    std::vector<std::string> Environment() const;
    // Whether `assignment` (NAME=value) sets one of the variables Environment gives.
    static bool IsRedirected(const char* assignment);

private:
    bool TakeOwnerLock();

    std::string path_;
    int ownerLock_ = -1;
};

}  // namespace lumeno::cef::chromium
