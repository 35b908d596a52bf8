// Packets on their way from the engine's client to their owner window in a posted
// UWM_PACKET. The message's wParam is the packet's address, as before; the receiver takes
// the packet only from here, and only while it is held. A posted message may come from
// anywhere — any process of the desktop can post UWM_PACKET with any wParam — so an
// address this process did not hand out is never followed.
//
// Thread: any; guarded by a lock of its own.
#pragma once

#include <memory>

#include "packet/PacketText.h"
#include "win32/Windows.h"

class PostedPackets {
public:
    // Keeps `packet` until it is taken; the wParam that names it.
    static WPARAM Hold(std::unique_ptr<PacketText> packet);
    // The packet `wParam` names, given up to the caller; null when it names none held.
    static std::unique_ptr<PacketText> Take(WPARAM wParam);
};
