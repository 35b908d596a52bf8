// The file name a named mutex's lock file gets in the desktop session folder.
//
// Whatever the name holds ("..\", "/", NUL, any Unicode), the file name stays one plain
// component of the folder: the name's UTF-8 bytes, with every byte other than A-Z, a-z,
// 0-9, '_' and '-' written as %XX. So it never contains '/' or '.', and can be neither
// "." nor "..". Names are case-sensitive, as on Windows, and so are the file names. A
// name whose escaped form would pass 200 bytes (or that holds an unpaired surrogate,
// which UTF-8 cannot carry) keeps its first 150 escaped bytes and adds '~' and a 64-bit
// hash of the whole name.
//
// Thread: pure function.
#pragma once

#include <string>
#include <string_view>

namespace lumeno::win32 {

std::string MutexFileName(std::u16string_view name);

}  // namespace lumeno::win32
