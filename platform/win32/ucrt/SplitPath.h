// The C runtime's _wsplitpath_s: a path split into drive, folder, file name and
// extension, as the system takes "its drive and folder" of the module's file name.
//
//   "Z:\opt\lumeno\Lumeno.exe" -> "Z:", "\opt\lumeno\", "Lumeno", ".exe"
//
// The drive is the first two characters when the second is ':'; the folder runs to the
// last '\' or '/' (included); the extension is the file name's part from its last '.'.
//
// Thread: pure function.
#pragma once

#include <cerrno>

#include "win32/WinTypes.h"

using errno_t = int;

inline constexpr std::size_t _MAX_PATH = 260;
inline constexpr std::size_t _MAX_DRIVE = 3;
inline constexpr std::size_t _MAX_DIR = 256;
inline constexpr std::size_t _MAX_FNAME = 256;
inline constexpr std::size_t _MAX_EXT = 256;

// Each part goes to its buffer of the given size in characters; a part not wanted is
// passed as null with size 0. Returns 0; EINVAL for a null path or a buffer and size that
// do not go together (null with a size, or a size of 0); ERANGE when a part does not
// fit its buffer, and then every given buffer is set to the empty string. (The C
// runtime would also call its invalid-parameter handler, which by default ends the
// program; here the code is only returned.)
errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, std::size_t driveSize, WCHAR* dir,
                      std::size_t dirSize, WCHAR* fname, std::size_t fnameSize, WCHAR* ext,
                      std::size_t extSize);
