// The registry: keys and values under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, kept in
// two text hives in the prefix (DesktopFolders): <prefix>/system.reg and
// <prefix>/user.reg (format in Hive.h, keeping in HiveStore.h). Every change is saved
// before the call returns.
//
// Windows behaviour kept: key and value names without regard to case; empty names in a
// key path ("a\\b", a leading or trailing '\') are skipped; a handle's rights are the
// ones asked for when it was opened — a value read needs KEY_QUERY_VALUE, a value change
// KEY_SET_VALUE, making a subkey through a handle KEY_CREATE_SUB_KEY — else
// ERROR_ACCESS_DENIED; the two root keys have every right; results are error codes.
// Values are stored exactly as given, whatever
// their type (the system uses REG_SZ and REG_DWORD).
// Layer errors: ERROR_BADDB for a damaged hive file (set aside, see HiveStore.h),
// ERROR_DISK_FULL or ERROR_CANTWRITE when a change could not be saved (nothing changed
// then), ERROR_CANTOPEN when the prefix is unavailable, ERROR_KEY_DELETED when the key
// of a handle is no longer in its hive (its file was removed or set aside).
// Not provided: key deletion and enumeration, volatile keys, security.
//
// Thread: any thread.
#pragma once

#include "win32/WinTypes.h"
#include "win32/kernel32/KernelHandles.h"

using REGSAM = DWORD;
using LSTATUS = LONG;
using PHKEY = HKEY*;
using LPBYTE = BYTE*;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(
    static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000001))));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(
    static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000002))));

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key (ERROR_FILE_NOT_FOUND when it is missing). A null or empty
// `subKey` opens `key` itself again. `*result` is null on failure.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);

// Opens a key, making it and its missing parents first; `*disposition` (may be null)
// tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. Class, options and security
// are accepted and ignored. A key more than 512 levels below its root key, or a name of
// more than 255 characters on the way, is ERROR_INVALID_PARAMETER (nothing is made).
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM desired, const LPSECURITY_ATTRIBUTES security, PHKEY result,
                        LPDWORD disposition);

// Reads a value (null or empty name: the key's default value). `*type` gets the type
// when `type` is not null. With `data` null, `*size` gets the data's size; with a
// buffer, `*size` is its capacity in bytes on entry and the data's size on return, and a
// buffer that is too small gets ERROR_MORE_DATA (and nothing copied). A missing value:
// ERROR_FILE_NOT_FOUND.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);

// Stores `size` bytes of `data` as the value. REG_SZ data includes its NUL; text whose
// size leaves it out (an even size whose last character is not NUL) gets it added.
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);

// Removes a value; ERROR_FILE_NOT_FOUND when there is none of that name.
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);

// Closes a key handle; closing a root key does nothing and succeeds.
LSTATUS RegCloseKey(HKEY key);

namespace lumeno::win32 {

class FileSystemOps;

class Registry {
public:
    // Routes the hives' file-system operations through `ops` (tests that make a save
    // fail); FileSystemOps::Real() is the default. `ops` must outlive its use.
    static void UseFileSystemOps(FileSystemOps& ops);
};

}  // namespace lumeno::win32
