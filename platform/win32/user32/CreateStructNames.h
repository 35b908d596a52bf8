// The unsuffixed pointer name of the creation parameters, as the class library's
// WM_CREATE handlers take them (OnCreate(LPCREATESTRUCT)).
#pragma once

#include "win32/user32/WindowMessages.h"

using LPCREATESTRUCT = LPCREATESTRUCTW;
