// The stand-in for <windows.h>: every Win32 declaration the system uses.
#pragma once

#include "win32/WinTypes.h"
#include "win32/WinError.h"
#include "win32/TextConversion.h"

#include "win32/CommandLine.h"
#include "win32/Files.h"
#include "win32/KernelHandles.h"
#include "win32/ModuleFileName.h"
#include "win32/Mutexes.h"
#include "win32/PrivateProfile.h"
#include "win32/ProcessSnapshot.h"
#include "win32/Processes.h"
#include "win32/Registry.h"
#include "win32/SplitPath.h"
