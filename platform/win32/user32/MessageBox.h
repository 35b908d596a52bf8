// Message boxes, modal: the box is shown on the desktop (DesktopControl::MessageBoxes) and
// the thread's messages keep running (timers fire, posted and sent messages are handled)
// until the desktop's user answers (DesktopControl::AnswerMessageBox). The answer is
// returned. A null caption reads "Error", as on Windows. Like a window, a box puts its
// process on the desktop session (ForeignWindows.h), so that the control tool of another
// process sees and answers it.
//
// Thread: the calling (UI) thread.
#pragma once

#include "win32/WinTypes.h"

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

int MessageBoxW(HWND hWnd, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBox(HWND h, LPCWSTR t, LPCWSTR c, UINT type) {
    return MessageBoxW(h, t, c, type);
}
