// An address a thread hands to one of its own windows for the length of a SendMessage.
//
// The program's own messages carry pointers (UWM_PACKET's packet, UWM_BROWSER_CREATED's
// browser), and any process of the desktop can send or post those numbers with any
// parameters; a posted one even looks, to the receiver, like a send of its own thread. So
// the sender lends the address while it sends, and the receiver follows the parameter only
// when it is lent now: anything else names nothing of ours.
//
// Thread: loans belong to the thread that makes them and are seen only there, so a
// parameter from another thread or process is never covered. A loan lives on the stack of
// the code that sends; loans of one address may nest.
#pragma once

#include <cstdint>

class PointerLoan {
public:
    explicit PointerLoan(const void* address);
    ~PointerLoan();
    PointerLoan(const PointerLoan&) = delete;
    PointerLoan& operator=(const PointerLoan&) = delete;

    // Whether the calling thread lends `address` now (a message parameter taken for a
    // pointer: WPARAM or LPARAM).
    static bool Covers(std::uintptr_t address);
    static bool Covers(std::intptr_t address) {
        return Covers(static_cast<std::uintptr_t>(address));
    }
};
