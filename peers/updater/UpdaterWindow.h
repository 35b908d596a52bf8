// ZUX.exe, the updater's stand-in: a small window of the emulated desktop, of class
// "ZUXUpdaterWindow", whose title is the arguments the program was started with (as the
// Windows rules split them, quotes consumed) joined by blanks — so a person and a test see
// what it was asked to update. It runs until that window is closed.
//
// Thread: the process's one thread.
#pragma once

#include <string>
#include <vector>

#include "win32/Windows.h"

class UpdaterWindow {
public:
    static constexpr const char16_t* kClass = u"ZUXUpdaterWindow";

    // The window's title for these arguments (those after the program name).
    static std::u16string Title(const std::vector<std::string>& arguments);
    // Shows the window and runs until it is closed; returns the process's exit status.
    static int Run(const std::u16string& title);

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
