/*
 * Keeps a separate last-error code for each thread, initially ERROR_SUCCESS.
 */
#include "win32/kernel32/WinError.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD code) { lastError = code; }
