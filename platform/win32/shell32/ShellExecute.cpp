#include "win32/shell32/ShellExecute.h"

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/Recorder.h"
#include "win32/win32u/UserLock.h"

using namespace lumeno::win32;

namespace {

constexpr ULONG_PTR kStarted = 42;  // any value above 32 means success
constexpr ULONG_PTR kNoAccess = 5;  // SE_ERR_ACCESSDENIED

std::u16string Text(LPCWSTR s) { return s != nullptr ? s : u""; }

bool Refused(LPCWSTR verb) {
    return Text(verb) == u"runas" && !Desktop::Instance().elevationAccepted;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, int showCmd) {
    UserLock lock;
    Recorder::Instance().RecordShellExecute(
        {hwnd, Text(operation), Text(file), Text(parameters), Text(directory), showCmd, false, 0});
    return reinterpret_cast<HINSTANCE>(Refused(operation) ? kNoAccess : kStarted);
}

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UserLock lock;
    Recorder::Instance().RecordShellExecute({info->hwnd, Text(info->lpVerb), Text(info->lpFile),
                                             Text(info->lpParameters), Text(info->lpDirectory),
                                             info->nShow, true, info->fMask});
    info->hProcess = nullptr;
    if (Refused(info->lpVerb)) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(kNoAccess);
        SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(kStarted);
    return TRUE;
}
