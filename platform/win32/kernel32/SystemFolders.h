// The Windows folders of the prefix's drive C:, as Wine lays them out: the Windows folder
// "C:\windows" and the system folder "C:\windows\system32" (WinPath.h maps them to
// <prefix>/drive_c/windows and <prefix>/drive_c/windows/system32). The calls only name
// the folders; they make nothing.
//
// Thread: any thread.
#pragma once

#include "win32/WinTypes.h"

// Both copy the folder and a NUL into `buffer` and return its length without the NUL when
// `size` characters hold it; otherwise they copy nothing and return the size needed, NUL
// included, as Windows does.
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);

namespace lumeno::win32 {

inline constexpr const char16_t* kWindowsFolder = u"C:\\windows";
inline constexpr const char16_t* kSystemFolder = u"C:\\windows\\system32";

}  // namespace lumeno::win32
