// The window procedure of the "Button" class (see Buttons.h), registered with the
// desktop's own classes (User32Library.cpp).
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

void RegisterButtonClass();

}  // namespace lumeno::win32
