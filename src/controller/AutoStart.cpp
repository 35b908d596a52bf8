/*
 * Adds or removes one value under the machine-wide Run key: SetAutoStart picks Enable or Disable,
 * and each opens the key, makes its one change, closes the key and returns whether the change
 * succeeded.
 */
#include "controller/AutoStart.h"

#include "win32/Windows.h"

namespace {

constexpr const char16_t* kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

bool Enable(const std::u16string& valueName, const std::u16string& command) {
    if (valueName.empty() || command.empty()) return false;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ data is counted in bytes and includes the terminating zero: a command of 10
    // characters gives (10 + 1) * 2 = 22.
    const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(char16_t));
    const LSTATUS written = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ,
                                           reinterpret_cast<const BYTE*>(command.c_str()), bytes);
    // The write's result is kept aside so that the key is closed after success and failure alike.
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

bool Disable(const std::u16string& valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    const LSTATUS deleted = RegDeleteValueW(key, valueName.c_str());
    RegCloseKey(key);
    return deleted == ERROR_SUCCESS;
}

}  // namespace

bool SetAutoStart(bool enable, const std::u16string& valueName, const std::u16string& command) {
    return enable ? Enable(valueName, command) : Disable(valueName);
}
