// Conversions between UTF-16 and multi-byte text, with the Windows calling conventions.
//
// The layer's ANSI code page is UTF-8, so CP_ACP and CP_THREAD_ACP convert exactly as
// CP_UTF8 does; no other code page is available (ERROR_INVALID_PARAMETER).
//
// Counts: a negative source count (-1, as documented, or any other) means a NUL-terminated
// source, and the result then counts the terminating NUL too; otherwise exactly that many
// units are converted, embedded NULs included. A destination size of 0 asks for the size
// needed. Success leaves the last error alone. Failure returns 0 and sets the thread's
// last error: ERROR_INVALID_PARAMETER (null source, source count 0, negative destination
// size, null destination with a size, default-character arguments given),
// ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER (the destination may then hold a partial
// result), ERROR_NO_UNICODE_TRANSLATION (invalid input with MB_ERR_INVALID_CHARS /
// WC_ERR_INVALID_CHARS).
//
// Invalid input without those flags becomes U+FFFD: each maximal ill-formed UTF-8
// subsequence (overlong forms, encoded surrogates and values above U+10FFFF included) and
// each unpaired UTF-16 surrogate is one replacement character.
//
// Thread: any thread; no shared state besides the calling thread's last error.
#pragma once

#include "win32/WinTypes.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

// MB_PRECOMPOSED is accepted with the ANSI code page and has no effect there: UTF-8 text
// is decoded as it stands. CP_UTF8 accepts MB_ERR_INVALID_CHARS only.
inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteStr, int multiByteCount,
                        LPWSTR wideCharStr, int wideCharCount);

// usedDefaultChar and defaultChar must be null: UTF-8 has no default character.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideCharStr, int wideCharCount,
                        LPSTR multiByteStr, int multiByteCount, LPCSTR defaultChar,
                        BOOL* usedDefaultChar);
