// The process's place on a desktop: one of the slots 1..255, named in the upper bits of its
// window handles.
//
// A slot is held through the session lock file <folder>/<slot>.lock (SessionLockFile: a
// slot is taken by the process that creates that lock), which the kernel drops when the
// process ends however it ends, so a dead process's slot frees itself. Taking a slot
// tries them in order and keeps the first it creates.
//
// Readers trust what a slot's holder published (its window directory) only once the holder
// has announced itself by owning the lock file's ownership byte, which it does after it
// replaced or removed what an earlier holder left. The kernel drops that byte with the
// process too, so an announced slot's holder provably lives and wrote the directory there.
//
// The slot's serial file <folder>/<slot>.serials (kept for good) says how far the slot's
// holders went in handing out window serial numbers. A new holder starts there and
// records each block it goes into before handing out serials from it, so a handle kept by
// another process from an earlier holder never names a window of a later one.
//
// Thread: guarded by the UserLock (through its owner, DesktopLink).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "win32/kernel32/SessionLockFile.h"

namespace lumeno::win32 {

class DesktopSlot {
public:
    // Serials a holder records at a time.
    static constexpr std::uint32_t kBlock = 0x1000;

    // The first free slot of the folder, or null with the reason in `error`.
    static std::unique_ptr<DesktopSlot> Take(const std::string& folder, std::string& error);
    // Whether a process holds `slot` of the folder now (a stopped one too); only looks.
    static bool IsHeld(const std::string& folder, unsigned slot);
    // Whether a living holder of `slot` has announced itself (see above); only looks.
    static bool IsAnnounced(const std::string& folder, unsigned slot);
    ~DesktopSlot();
    DesktopSlot(const DesktopSlot&) = delete;
    DesktopSlot& operator=(const DesktopSlot&) = delete;

    unsigned number() const { return number_; }
    // Announces this holder: call once the slot's directory is this holder's own. False
    // when the lock refused (readers then keep taking the slot for unannounced).
    bool Announce();
    // Where this holder's serial numbers start.
    std::uint32_t firstSerial() const { return blockStart_; }
    // Called with each serial before a handle gets it: records a new block when the serial
    // leaves the recorded one.
    void Use(std::uint32_t serial);

private:
    DesktopSlot(unsigned number, std::unique_ptr<SessionLockFile> lock, int serialsFd);
    void Record(std::uint32_t next);

    unsigned number_;
    std::unique_ptr<SessionLockFile> lock_;
    int serialsFd_;
    std::uint32_t blockStart_ = 0;
    std::uint32_t blockEnd_ = 0;
};

}  // namespace lumeno::win32
