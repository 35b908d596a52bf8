// WinExec: starts a program from a command line, without a shell (ProcessLauncher.h).
//
// The command line is ANSI text (the layer's ANSI code page is UTF-8), split by the
// Windows rules (CommandLineSplitter.h): the program name, then the arguments the program
// receives as its argv. A program name whose file name has no extension gets ".exe", as
// CreateProcess adds it. A bare file name is looked for, as Windows does, in the folder of
// this process's executable, the current folder, the system folder and the Windows folder
// (SystemFolders.h); the Windows search path (PATH) is not searched. An unquoted name
// ends at its first blank: the layer does not try longer names made of the arguments
// that follow, so a program name with blanks must be quoted.
//
// `showCmd` is accepted and not used: a program's windows show themselves.
//
// Thread: any thread.
#pragma once

#include "win32/WinTypes.h"

// A value above 31 when the program runs; otherwise 0 (out of resources),
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED or ERROR_BAD_FORMAT
// (the file is no program).
UINT WinExec(LPCSTR cmdLine, UINT showCmd);
