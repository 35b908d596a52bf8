// The stand-in for <windows.h>: every Win32 declaration the system uses, gathered from the
// rooms of the libraries they belong to.
#pragma once

#include "win32/WinTypes.h"

// kernel32: errors, files, handles, mutexes, processes and their start, modules, text,
// profiles, system folders
#include "win32/kernel32/CommandLine.h"
#include "win32/kernel32/Files.h"
#include "win32/kernel32/KernelHandles.h"
#include "win32/kernel32/ModuleFileName.h"
#include "win32/kernel32/Modules.h"
#include "win32/kernel32/Mutexes.h"
#include "win32/kernel32/PrivateProfile.h"
#include "win32/kernel32/ProcessSnapshot.h"
#include "win32/kernel32/Processes.h"
#include "win32/kernel32/RestartManager.h"
#include "win32/kernel32/SystemFolders.h"
#include "win32/kernel32/TextConversion.h"
#include "win32/kernel32/Threads.h"
#include "win32/kernel32/Version.h"
#include "win32/kernel32/WinError.h"
#include "win32/kernel32/WinExec.h"

// advapi32: the registry
#include "win32/advapi32/Registry.h"

// ucrt: the C runtime
#include "win32/ucrt/SplitPath.h"
#include "win32/ucrt/WideStrings.h"

// user32: the public window-system declarations, controls, message boxes, resources
#include "win32/user32/Buttons.h"
#include "win32/user32/CreateStructNames.h"
#include "win32/user32/MessageBox.h"
#include "win32/user32/Resources.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/VirtualKeys.h"
#include "win32/user32/WinUserTypes.h"
#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"

// win32u: the window manager
#include "win32/win32u/Activation.h"
#include "win32/win32u/Cursors.h"
#include "win32/win32u/DefaultProcedure.h"
#include "win32/win32u/Hooks.h"
#include "win32/win32u/LayeredWindows.h"
#include "win32/win32u/Menus.h"
#include "win32/win32u/MouseInput.h"
#include "win32/win32u/Painting.h"
#include "win32/win32u/Rects.h"
#include "win32/win32u/Regions.h"
#include "win32/win32u/ResourceTable.h"  // what a resource script compiles into
#include "win32/win32u/SessionEnd.h"
#include "win32/win32u/SystemMetrics.h"
#include "win32/win32u/Timers.h"
#include "win32/win32u/WindowAttributes.h"
#include "win32/win32u/WindowClasses.h"
#include "win32/win32u/WindowDC.h"
#include "win32/win32u/WindowLifecycle.h"
#include "win32/win32u/WindowPlacement.h"
#include "win32/win32u/WindowRelations.h"

// gdi32: device contexts, bitmaps, brushes, pens, fonts and text, regions, system colours
#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Brushes.h"
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/Drawing.h"
#include "win32/gdi32/Mapping.h"
#include "win32/gdi32/Regions.h"
#include "win32/gdi32/SystemColors.h"
#include "win32/gdi32/Text.h"

// shell32: the notification area, shell execution
#include "win32/shell32/ShellExecute.h"
#include "win32/shell32/ShellNotify.h"

// winmm: sounds
#include "win32/winmm/Sound.h"

// comctl32: common controls
#include "win32/comctl32/CommonControls.h"

// ole32: drag and drop
#include "win32/ole32/DragDrop.h"

// ws2_32: Windows Sockets, left out with WIN32_LEAN_AND_MEAN as on Windows (a file that
// needs the host's socket headers beside this one defines it)
#ifndef WIN32_LEAN_AND_MEAN
#include "win32/ws2_32/WinSock2.h"
#endif

// iphlpapi: the network adapters
#include "win32/iphlpapi/IpHlpApi.h"
