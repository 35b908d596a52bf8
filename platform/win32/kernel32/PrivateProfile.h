// Reading initialization files: GetPrivateProfileStringW and GetPrivateProfileIntW with
// the Windows rules (IniFile.h). The file is read afresh on every call, so a change
// made by its owner is seen at once; the layer never writes it.
//
// Both need a section and a key name (the enumerating forms with a null name are not
// provided: they fail as described below). A relative file name is taken relative to
// the current folder.
//
// Thread: any thread.
#pragma once

#include "win32/WinTypes.h"

// Copies the value of `keyName` in section `appName` of `fileName`, or else `defaultValue`
// (null reads as empty; trailing blanks are removed from it), into `returned`: at most
// `size` - 1 characters, always followed by a NUL when `size` > 0. Returns the number
// of characters copied, without the NUL. Last error: ERROR_FILE_NOT_FOUND when the file
// is missing, ERROR_INVALID_PARAMETER for a null name, buffer or size 0, else
// ERROR_SUCCESS.
DWORD GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultValue,
                               LPWSTR returned, DWORD size, LPCWSTR fileName);

// The integer the value of `keyName` starts with: an optional sign and decimal digits
// ("12abc" is 12, "-7" is (UINT)-7, no digits is 0; beyond 32 bits the digits wrap
// around, "4294967297" is 1). `defaultValue` only when the file, the section or the key
// is missing.
UINT GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT defaultValue, LPCWSTR fileName);
