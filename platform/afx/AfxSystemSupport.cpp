/*
 * Keeps one process-wide state of what is available and what has been initialised. Availability
 * starts from the environment and can be changed by SystemSupport; the Afx calls combine it with
 * their own results, and the queries read the outcome.
 */
#include "afx/AfxSystemSupport.h"

#include "win32/ws2_32/WinSock2.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

struct State {
    bool oleAvailable = true;
    bool socketsAvailable = true;
    bool oleInitialized = false;
    bool socketsInitialized = false;
    bool winSockStarted = false;  // this library's own WSAStartup, ended by Reset
    bool controlContainer = false;
};

// Items must match exactly, with no trimming: "ole,sockets" names both, but in "ole, sockets" the
// second item is " sockets" and does not match.
bool NamedInEnvironment(const std::string& service) {
    const char* named = std::getenv(lumeno::afx::SystemSupport::kWithoutVariable);
    std::istringstream list(named != nullptr ? named : "");
    for (std::string item; std::getline(list, item, ',');) {
        if (item == service) return true;
    }
    return false;
}

State StartState() {
    State start;
    start.oleAvailable = !NamedInEnvironment("ole");
    start.socketsAvailable = !NamedInEnvironment("sockets");
    return start;
}

// Filled during static initialisation, so a later change of the environment variable has no
// effect.
State state = StartState();

}  // namespace

BOOL AfxOleInit() {
    state.oleInitialized = state.oleAvailable;
    return state.oleInitialized ? TRUE : FALSE;
}

void AfxOleTerm(BOOL) { state.oleInitialized = false; }

BOOL AfxSocketInit() {
    // Windows Sockets counts its startups, so starting at most once lets the single WSACleanup in
    // Reset balance it.
    if (state.socketsAvailable && !state.winSockStarted) {
        WSADATA data;
        state.winSockStarted = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    }
    // If sockets are made unavailable after a successful start, the next call reports FALSE while
    // winSockStarted stays set for Reset.
    state.socketsInitialized = state.socketsAvailable && state.winSockStarted;
    return state.socketsInitialized ? TRUE : FALSE;
}

void AfxEnableControlContainer() { state.controlContainer = true; }

namespace lumeno::afx {

void SystemSupport::SetOleAvailable(bool available) { state.oleAvailable = available; }
void SystemSupport::SetSocketsAvailable(bool available) { state.socketsAvailable = available; }
bool SystemSupport::IsOleInitialized() { return state.oleInitialized; }
bool SystemSupport::AreSocketsInitialized() { return state.socketsInitialized; }
bool SystemSupport::IsControlContainerEnabled() { return state.controlContainer; }
void SystemSupport::Reset() {
    if (state.winSockStarted) WSACleanup();
    // A fresh State, not StartState(), so services named in the environment count as available
    // after this.
    state = State{};
}

}  // namespace lumeno::afx
