// Running the thread's messages and run loop against real sockets on the virtual clock:
// virtual time follows real time while pumping, so that the host's time limits (c-ares
// measures real time) and the layer's delayed tasks agree. Every wait is bounded.
#pragma once

#include <chrono>
#include <functional>

#include "win32/win32u/DesktopControl.h"

namespace lumeno::win32::testing {

// Until `done` or the real-time limit; returns `done()`.
bool PumpUntil(DesktopControl& desktop, const std::function<bool()>& done,
               std::chrono::milliseconds limit);

}  // namespace lumeno::win32::testing
