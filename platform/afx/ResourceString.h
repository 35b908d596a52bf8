// String resources of the program, whole, whatever their length.
//
// Thread: any.
#pragma once

#include <string>

#include "win32/WinTypes.h"

namespace lumeno::afx {

// Loads string resource `id` of the program into `text`; false (and `text` empty) when
// there is none.
bool LoadResourceString(UINT id, std::u16string& text);

}  // namespace lumeno::afx
