/*
 * Answers both calls from the Desktop object under the UserLock; an unsupported action or a null
 * target fails with ERROR_INVALID_PARAMETER.
 */
#include "win32/win32u/SystemMetrics.h"

#include "win32/kernel32/WinError.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/UserLock.h"

using namespace lumeno::win32;

int GetSystemMetrics(int index) {
    UserLock lock;
    return Desktop::Instance().Metric(index);
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID param, UINT) {
    UserLock lock;
    if (action != SPI_GETWORKAREA || param == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<RECT*>(param) = Desktop::Instance().WorkArea();
    return TRUE;
}
