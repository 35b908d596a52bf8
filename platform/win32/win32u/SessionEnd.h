// The end of the user's session, as Windows delivers it when the user logs off, and the
// desktop's way of asking for it: the termination signals of Linux.
//
// EndSessionForThread: WM_QUERYENDSESSION to each top-level window of the calling thread,
// front to back, until one answers FALSE (DefWindowProcW answers TRUE); then WM_ENDSESSION
// to every window that answered TRUE, its wParam TRUE when all agreed — the session ends —
// and FALSE when one refused. Both carry `reason` (ENDSESSION_LOGOFF …) as lParam. A
// window destroyed meanwhile is skipped. Returns whether the session ends.
//
// EndSessionOnTerminationSignals: from then on SIGTERM, SIGINT and SIGHUP end the session
// of the calling thread's windows, from that thread's message waits, with ENDSESSION_LOGOFF
// (TerminationSignals); when every window agreed the process then ends at once with exit
// code 0 (the process's end steps run, ProcessEnd.h, and output is flushed; no
// destructors run), as Windows ends a program once its windows have handled WM_ENDSESSION;
// when one refused the program goes on. After the first signal, another one ends the
// process at once. Nothing happens on the virtual clock (unit tests), nor when the process
// watches already.
//
// Thread: the UI thread.
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

bool EndSessionForThread(LPARAM reason);
void EndSessionOnTerminationSignals();

}  // namespace lumeno::win32
