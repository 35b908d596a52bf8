// Window handles and the table that maps them to window records.
//
// A handle is a 32-bit value, printable with "%x": the upper 8 bits name the desktop-wide
// slot of the owning process, the lower 24 bits a serial number within that process. The
// desktop's own windows (the desktop window, the taskbar) have slot 0. A process takes
// slot 1 until the cross-process layer assigns it another when it joins a desktop; handles
// are not reused within a process while the serial space lasts, so a stale handle stays
// invalid (IsWindow) for a long time. The cross-process layer also says where the serials
// of its slot start and is told of each one before it is handed out, so that the slot's
// later holders do not reuse them either.
//
// Thread: guarded by the UserLock.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct Window;

class WindowTable {
public:
    static WindowTable& Instance();

    static constexpr unsigned kDesktopSlot = 0;
    static constexpr unsigned kDefaultProcessSlot = 1;
    static constexpr unsigned kSlotShift = 24;
    static constexpr std::uint32_t kFirstSerial = 0x010010;
    static constexpr std::uint32_t kSerialMask = 0xFFFFFF;

    // The slot that new windows of this process get (1..255).
    unsigned ProcessSlot() const { return processSlot_; }
    void SetProcessSlot(unsigned slot);
    // Joining a desktop: the slot, the serial its handles start from at least, and the
    // hook told of each serial of that slot before a handle gets it (null: none).
    void SetProcessSlot(unsigned slot, std::uint32_t firstSerial,
                        std::function<void(std::uint32_t)> onSerial);
    static unsigned SlotOf(HWND handle);

    // Gives the window a fresh handle in `slot` and makes it findable.
    HWND Add(Window* window, unsigned slot);
    void Remove(const Window* window);
    // The live window with this handle, or null.
    Window* Find(HWND handle) const;
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& [value, window] : windows_) f(window);
    }

    // Counts the changes other processes see of the windows (ForeignWindows::Publish): one
    // made or gone (counted here), a new title or z-order (counted by who makes it).
    void Changed() { ++changes_; }
    std::uint64_t changes() const { return changes_; }

private:
    WindowTable() = default;
    unsigned processSlot_ = kDefaultProcessSlot;
    std::function<void(std::uint32_t)> onSerial_;
    std::uint32_t nextSerial_[256] = {};
    std::unordered_map<std::uint32_t, Window*> windows_;
    std::uint64_t changes_ = 0;
};

inline std::uint32_t HandleValue(HWND h) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h));
}
inline HWND HandleFromValue(std::uint32_t v) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v));
}

}  // namespace lumeno::win32
