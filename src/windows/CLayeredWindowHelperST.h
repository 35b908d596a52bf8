// Window opacity for chat windows, popup browser windows and notification popups. The
// window library is loaded by name and SetLayeredWindowAttributes looked up at run time,
// because systems before layered windows do not have it.
//
// Each window that needs opacity embeds one helper. The caller gives its window the
// extended style WS_EX_LAYERED itself.
//
// Thread: the window's UI thread.
#pragma once

#include "win32/Windows.h"

class CLayeredWindowHelperST {
public:
    // Loads "USER32.DLL"; without it every call does nothing and succeeds.
    CLayeredWindowHelperST();
    virtual ~CLayeredWindowHelperST();
    CLayeredWindowHelperST(const CLayeredWindowHelperST&) = delete;
    CLayeredWindowHelperST& operator=(const CLayeredWindowHelperST&) = delete;

    // Sets the window's constant opacity to `percent` (held between 20 and 100) of full,
    // as percent * 255 / 100. TRUE when the window library is not loaded (nothing done);
    // FALSE when it lacks layered windows; otherwise what the system call returns (FALSE,
    // for instance, for a window without WS_EX_LAYERED).
    BOOL ApplyOpacityPercent(HWND hWnd, int percent);

private:
    HMODULE m_hDll = nullptr;
};
