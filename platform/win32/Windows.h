// The stand-in for <windows.h>: every Win32 declaration the system uses.
#pragma once

#include "win32/WinTypes.h"
#include "win32/WinError.h"
#include "win32/TextConversion.h"
