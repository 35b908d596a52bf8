/*
 * Holds packets in one process-wide map keyed by their own address, from Hold until a matching
 * Take moves them out under the same lock.
 */
#include "browser/PostedPackets.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Held {
    std::mutex lock;
    std::unordered_map<WPARAM, std::unique_ptr<PacketText>> packets;
};

Held& Packets() {
    static Held* held = new Held;  // packets may still be taken while the program ends
    return *held;
}

}  // namespace

WPARAM PostedPackets::Hold(std::unique_ptr<PacketText> packet) {
    // Read before the move below, which leaves packet null.
    const auto wParam = reinterpret_cast<WPARAM>(packet.get());
    Held& held = Packets();
    std::lock_guard guard(held.lock);
    held.packets[wParam] = std::move(packet);
    return wParam;
}

std::unique_ptr<PacketText> PostedPackets::Take(WPARAM wParam) {
    Held& held = Packets();
    std::lock_guard guard(held.lock);
    auto it = held.packets.find(wParam);
    // A second Take of the same wParam ends here, since the first one erased the entry.
    if (it == held.packets.end()) return nullptr;
    std::unique_ptr<PacketText> packet = std::move(it->second);
    held.packets.erase(it);
    return packet;
}
