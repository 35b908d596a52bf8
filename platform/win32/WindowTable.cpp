/*
 * Maps window handles to Window objects and makes the handle values. Add joins a process slot, in
 * the high bits, with a serial counted separately for each slot, and skips values still in the
 * table. Remove and Find look a window up by that same value.
 */
#include "win32/WindowTable.h"

#include "win32/Window.h"

namespace lumeno::win32 {
namespace {
constexpr std::uint32_t kFirstSerial = 0x010010;
constexpr std::uint32_t kSerialMask = 0xFFFFFF;
}  // namespace

WindowTable& WindowTable::Instance() {
    static WindowTable* table = new WindowTable;  // outlives every thread's windows
    return *table;
}

void WindowTable::SetProcessSlot(unsigned slot) {
    // A slot outside 1 to 255 is ignored and the earlier one stays.
    if (slot >= 1 && slot <= 255) processSlot_ = slot;
}

HWND WindowTable::Add(Window* window, unsigned slot) {
    std::uint32_t& serial = nextSerial_[slot & 0xFF];
    std::uint32_t value;
    do {
        // Starts the serials, and starts them over once they pass 24 bits; the first is 0x010010,
        // the next 0x010020.
        if (serial < kFirstSerial || serial > kSerialMask) serial = kFirstSerial;
        value = (slot << kSlotShift) | serial;
        serial += 0x10;  // low nibble left clear, like the handles Windows hands out
    } while (windows_.count(value) != 0);
    windows_.emplace(value, window);
    return HandleFromValue(value);
}

void WindowTable::Remove(const Window* window) {
    auto it = windows_.find(HandleValue(window->handle));
    // The pointer must match too, so a window with a stale handle cannot remove the one that now
    // owns the value.
    if (it != windows_.end() && it->second == window) windows_.erase(it);
}

Window* WindowTable::Find(HWND handle) const {
    if (handle == nullptr) return nullptr;
    auto it = windows_.find(HandleValue(handle));
    return it == windows_.end() ? nullptr : it->second;
}

}  // namespace lumeno::win32
