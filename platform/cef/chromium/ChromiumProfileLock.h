// Marks a profile folder as in use by a running engine: an exclusive open-file-description
// lock (fcntl F_OFD_SETLK) on "<profile>/LumenoEngine.lock", which the kernel drops when the
// holder closes it or ends, however it ends. Chromium refuses a second browser process on
// a profile in use; an engine asks here first, before chromium ever sees the folder.
// Taken before chromium starts and kept until it is reaped, so of engines starting
// together exactly one gets the profile.
//
// Thread: any; not copyable. The destructor releases a lock still held.
#pragma once

#include <string>

namespace lumeno::cef::chromium {

class ChromiumProfileLock {
public:
    enum class Outcome {
        Taken,   // this object holds the profile now
        InUse,   // another holder (another engine, of this or another process) has it
        Failed,  // the folder or the lock file cannot be made
    };
    static constexpr const char* kFileName = "LumenoEngine.lock";

    ChromiumProfileLock() = default;
    ~ChromiumProfileLock();
    ChromiumProfileLock(const ChromiumProfileLock&) = delete;
    ChromiumProfileLock& operator=(const ChromiumProfileLock&) = delete;

    // Takes the lock of `folder`, making the folder (mode 0700, with its parents) when it
    // is missing. A lock held before is released first.
    Outcome Take(const std::string& folder);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace lumeno::cef::chromium
