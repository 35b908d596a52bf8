// Window hooks of the calling thread, newest first; each passes on with CallNextHookEx.
// Hooks apply to the calling thread's windows whatever module or thread identifier is given.
//
//   WH_CBT with HCBT_CREATEWND (wParam the new window, lParam CBT_CREATEWNDW*): before a
//   window's first message (WindowLifecycle.h); a non-zero answer cancels the creation.
//   WH_GETMESSAGE with HC_ACTION (wParam PM_REMOVE or PM_NOREMOVE, lParam the MSG*): each
//   message GetMessageW or PeekMessageW takes from the queue, before the caller sees it.
//
// Thread: the calling thread's own hooks; the procedures run with the UserLock released.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int WH_CBT = 5;
inline constexpr int HC_ACTION = 0;
inline constexpr int HCBT_CREATEWND = 3;

struct CREATESTRUCTW;
struct CBT_CREATEWNDW {
    CREATESTRUCTW* lpcs;
    HWND hwndInsertAfter;
};

// Fails with ERROR_INVALID_PARAMETER for another kind or a null procedure.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace lumeno::win32 {
// Calls the thread's newest hook of `kind` (0 when there is none). The caller holds the
// UserLock.
LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
}  // namespace lumeno::win32
