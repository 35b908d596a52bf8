// SIGTERM, SIGINT and SIGHUP turned into work on a run loop.
//
// The handler does only what must happen at once: it gives the three signals their default
// action back — so another one ends the process at once, whatever the loop is doing — and
// writes the signal's number to a pipe. The loop's watch on that pipe calls the watcher,
// from the loop's waits, with the first signal that came.
//
// Thread: Watch is called once per process, on the thread whose loop is given; the watcher
// runs there. The handler may run on any thread.
#pragma once

#include <functional>

#include "win32/base/RunLoop.h"

namespace lumeno::win32 {

class TerminationSignals {
public:
    // Installs the handlers and watches for their first signal on `loop`. False when the
    // process watches already, or the pipe cannot be made (the signals then keep their
    // default action).
    static bool Watch(RunLoop& loop, std::function<void(int signal)> onSignal);
};

}  // namespace lumeno::win32
