// The system's own libraries as modules: the program loads the window library by name to
// look up functions that older systems lack. The one library known is "USER32.DLL"; the
// window library installs its exports when it is linked (user32/User32Library.cpp).
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"

// void (*)() so that callers cast it to the function type they expect without warnings.
using FARPROC = void (*)();

// Fails with ERROR_MOD_NOT_FOUND for any other library (and for USER32.DLL in a program
// without the window library). Each load is paired with a FreeLibrary.
HMODULE LoadLibraryW(LPCWSTR fileName);
BOOL FreeLibrary(HMODULE module);
// Fails with ERROR_PROC_NOT_FOUND for a name the library does not export here, and for
// SetLayeredWindowAttributes on a desktop set up as an older system
// (DesktopControl::SetLayeredWindowsExported).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// The executable's own module for a null name (its instance handle, which the system
// hands to the class library and the engine); any other name fails with
// ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
inline HMODULE LoadLibrary(LPCWSTR fileName) { return LoadLibraryW(fileName); }

namespace lumeno::win32 {
// USER32.DLL's function of this name, or null when it does not export it here.
using ExportLookup = FARPROC (*)(LPCSTR name);
void InstallUser32Exports(ExportLookup lookup);
}  // namespace lumeno::win32
