// What the window library brings to the rooms below it when a program links it: its own
// window classes, registered with the desktop's (SystemClasses), and its exports by name
// for GetProcAddress (Modules.h). Every program linking lumeno_win32_user32 is made to take
// this object (the link option in its CMakeLists.txt names the symbol below).
#include <cstring>

#include "win32/kernel32/Modules.h"
#include "win32/user32/ButtonControl.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/LayeredWindows.h"
#include "win32/win32u/SystemClasses.h"
#include "win32/win32u/UserLock.h"

namespace {

using namespace lumeno::win32;

// SetLayeredWindowAttributes is missing on a desktop set up as a system before layered
// windows (DesktopControl::SetLayeredWindowsExported).
FARPROC User32Export(LPCSTR name) {
    UserLock lock;
    if (std::strcmp(name, "SetLayeredWindowAttributes") == 0 &&
        Desktop::Instance().layeredWindowsExported) {
        return reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes);
    }
    return nullptr;
}

bool Install() {
    InstallUser32Exports(&User32Export);
    return SystemClasses::Add(&RegisterButtonClass);
}

}  // namespace

extern "C" const bool lumeno_win32_user32_installed = Install();
