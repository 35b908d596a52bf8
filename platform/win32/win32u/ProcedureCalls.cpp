/*
 * Runs window procedures with the UserLock released, so they can take it or block without stalling
 * other threads.
 */
#include "win32/win32u/ProcedureCalls.h"

#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {

LRESULT CallProcedure(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) return 0;
    UserLock::Released released;
    return proc(hwnd, message, wParam, lParam);
}

LRESULT SendToOwnThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowTable::Instance().Find(hwnd);
    if (w == nullptr) return 0;
    // The procedure is read under the lock, and w is not touched afterwards.
    return CallProcedure(w->proc, hwnd, message, wParam, lParam);
}

}  // namespace lumeno::win32
