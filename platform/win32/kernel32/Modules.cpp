#include "win32/kernel32/Modules.h"

#include <cstring>
#include <string>

#include "win32/kernel32/WinError.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/LayeredWindows.h"
#include "win32/win32u/UserLock.h"

namespace {

const HMODULE kExecutable = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x00400000));
const HMODULE kUser32 = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x75D00000));
int user32Loads = 0;

bool IsUser32(LPCWSTR name) {
    static const std::u16string wanted = u"USER32.DLL";
    std::u16string folded = name != nullptr ? name : u"";
    for (char16_t& c : folded) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return folded == wanted || folded == u"USER32";
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return kExecutable;
}

HMODULE LoadLibraryW(LPCWSTR fileName) {
    lumeno::win32::UserLock lock;
    if (!IsUser32(fileName)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++user32Loads;
    return kUser32;
}

BOOL FreeLibrary(HMODULE module) {
    lumeno::win32::UserLock lock;
    if (module != kUser32 || user32Loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --user32Loads;
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (module != kUser32 || procName == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    lumeno::win32::UserLock lock;
    if (std::strcmp(procName, "SetLayeredWindowAttributes") == 0 &&
        lumeno::win32::Desktop::Instance().layeredWindowsExported) {
        return reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes);
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}
