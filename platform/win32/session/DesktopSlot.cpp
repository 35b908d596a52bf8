/*
 * Claims a desktop slot by creating its lock, then keeps the slot's serial file ahead of the
 * serials in use. Take loads the stored number and records a first block from it; after that Use
 * writes only when a serial falls outside the current block. The file thus tells where the next
 * holder starts, even if this process dies without running its destructor.
 */
#include "win32/session/DesktopSlot.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "win32/session/DesktopSockets.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// The serial file holds the next serial as eight hex digits and a line end.
constexpr std::size_t kRecordSize = 9;

// A short, unreadable or out-of-range record gives kFirstSerial, so a serial file that was just
// created and is still empty starts there.
std::uint32_t ReadNextSerial(int fd) {
    char text[kRecordSize + 1] = {};
    if (pread(fd, text, kRecordSize, 0) != static_cast<ssize_t>(kRecordSize))
        return WindowTable::kFirstSerial;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    // The number must end exactly at the ninth character: "00012000\n" parses up to text + 8,
    // while a non-hex character earlier stops the parse short and is rejected.
    if (end != text + 8 || value < WindowTable::kFirstSerial || value > WindowTable::kSerialMask) {
        return WindowTable::kFirstSerial;
    }
    return static_cast<std::uint32_t>(value) & ~std::uint32_t{0xF};
}

}  // namespace

std::unique_ptr<DesktopSlot> DesktopSlot::Take(const std::string& folder, std::string& error) {
    for (unsigned slot = DesktopSockets::kFirstSlot; slot <= DesktopSockets::kLastSlot; ++slot) {
        const std::string base = folder + "/" + std::to_string(slot);
        bool created = false;
        DWORD code = 0;
        auto lock = SessionLockFile::Open(base + ".lock", false, created, code);
        if (lock == nullptr) {
            error = "cannot open the lock of desktop slot " + std::to_string(slot) + " (error " +
                    std::to_string(code) + ")";
            return nullptr;
        }
        if (!created) continue;  // another process holds it
        // Opened without O_TRUNC, because ReadNextSerial needs the number an earlier holder left,
        // and only once the lock is held, so that no other holder uses the file meanwhile.
        const int fd =
            open((base + ".serials").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error = "cannot open the serial file of desktop slot " + std::to_string(slot);
            return nullptr;
        }
        std::unique_ptr<DesktopSlot> taken(new DesktopSlot(slot, std::move(lock), fd));
        taken->Record(ReadNextSerial(fd));
        return taken;
    }
    error = "every desktop slot is taken";
    return nullptr;
}

bool DesktopSlot::IsHeld(const std::string& folder, unsigned slot) {
    return SessionLockFile::IsHeld(folder + "/" + std::to_string(slot) + ".lock");
}

bool DesktopSlot::IsAnnounced(const std::string& folder, unsigned slot) {
    return SessionLockFile::IsOwned(folder + "/" + std::to_string(slot) + ".lock");
}

bool DesktopSlot::Announce() { return lock_->Own(std::chrono::steady_clock::now()); }

DesktopSlot::DesktopSlot(unsigned number, std::unique_ptr<SessionLockFile> lock, int serialsFd)
    : number_(number), lock_(std::move(lock)), serialsFd_(serialsFd) {}

DesktopSlot::~DesktopSlot() { close(serialsFd_); }

void DesktopSlot::Use(std::uint32_t serial) {
    // Serials that wrapped round to the first lie below blockStart_, so the lower bound is what
    // catches them.
    if (serial < blockStart_ || serial >= blockEnd_) Record(serial);
}

// Stores the block's end, not its start: with the mask above these values, Record(0x5000) writes
// 00006000, and serials up to 0x5FFF need no further write.
void DesktopSlot::Record(std::uint32_t start) {
    blockStart_ = start;
    blockEnd_ = start + kBlock;
    // Past the last serial the numbers start again from the first, as the table's do.
    const std::uint32_t next =
        blockEnd_ > WindowTable::kSerialMask ? WindowTable::kFirstSerial : blockEnd_;
    char text[kRecordSize + 1];
    std::snprintf(text, sizeof text, "%08x\n", next);
    // A record that fails to be written only lets a later holder start lower.
    [[maybe_unused]] const ssize_t written = pwrite(serialsFd_, text, kRecordSize, 0);
}

}  // namespace lumeno::win32
