/*
 * Hands out window handles and maps them back to records. Each slot has its own serial counter,
 * which Add advances and SetProcessSlot can only raise. The first window in slot 1 gets 0x01010010
 * by default, the next 0x01010020.
 */
#include "win32/win32u/WindowTable.h"

#include "win32/win32u/Window.h"

namespace lumeno::win32 {

WindowTable& WindowTable::Instance() {
    static WindowTable* table = new WindowTable;  // outlives every thread's windows
    return *table;
}

void WindowTable::SetProcessSlot(unsigned slot) { SetProcessSlot(slot, kFirstSerial, nullptr); }

void WindowTable::SetProcessSlot(unsigned slot, std::uint32_t firstSerial,
                                 std::function<void(std::uint32_t)> onSerial) {
    // Slot 0 belongs to the desktop and a larger one would not fit the handle's upper 8 bits; such
    // calls change nothing.
    if (slot < 1 || slot > 255) return;
    processSlot_ = slot;
    onSerial_ = std::move(onSerial);
    std::uint32_t& serial = nextSerial_[slot];
    if (serial < firstSerial) serial = firstSerial;  // never back over this process's own
}

unsigned WindowTable::SlotOf(HWND handle) { return HandleValue(handle) >> kSlotShift; }

HWND WindowTable::Add(Window* window, unsigned slot) {
    std::uint32_t& serial = nextSerial_[slot & 0xFF];
    std::uint32_t value;
    do {
        // Past the 24-bit range the serial starts over, and the loop then skips values whose
        // windows still live.
        if (serial < kFirstSerial || serial > kSerialMask) serial = kFirstSerial;
        if (onSerial_ && slot == processSlot_) onSerial_(serial);
        value = (slot << kSlotShift) | serial;
        serial += 0x10;  // low nibble left clear, like the handles Windows hands out
    } while (windows_.count(value) != 0);
    windows_.emplace(value, window);
    Changed();
    return HandleFromValue(value);
}

void WindowTable::Remove(const Window* window) {
    auto it = windows_.find(HandleValue(window->handle));
    // Erases the entry only if it still maps to this very window.
    if (it != windows_.end() && it->second == window) windows_.erase(it);
    Changed();
}

Window* WindowTable::Find(HWND handle) const {
    if (handle == nullptr) return nullptr;
    auto it = windows_.find(HandleValue(handle));
    return it == windows_.end() ? nullptr : it->second;
}

}  // namespace lumeno::win32
