// GetModuleFileNameW for the running executable, in Windows form (WinPath.h): the
// program built as Lumeno.exe at /opt/x/Lumeno.exe is "Z:\opt\x\Lumeno.exe".
//
// Thread: any thread.
#pragma once

#include <string>

#include "win32/WinTypes.h"

// `module` must be null (the executable); any other module fails with
// ERROR_MOD_NOT_FOUND. Copies the path and a NUL into `fileName` and returns its length.
// When it does not fit, copies the first `size` - 1 characters and a NUL, returns `size`
// and sets ERROR_INSUFFICIENT_BUFFER, as Windows does.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

namespace lumeno::win32 {

// The running executable's path in Windows form (from /proc/self/exe); empty if unknown.
std::u16string ExecutablePath();

}  // namespace lumeno::win32
