// Playing sounds. The desktop records every call (DesktopControl::Sounds). A WAVE resource
// asked for with SND_ASYNC is also played on the machine's sound output (SoundOutput)
// when one exists; the call returns at once either way. A sound resource is looked up in
// the program's resources under the type "WAVE".
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"

inline constexpr DWORD SND_SYNC = 0x00000000;
inline constexpr DWORD SND_ASYNC = 0x00000001;
inline constexpr DWORD SND_NODEFAULT = 0x00000002;
inline constexpr DWORD SND_MEMORY = 0x00000004;
inline constexpr DWORD SND_LOOP = 0x00000008;
inline constexpr DWORD SND_PURGE = 0x00000040;
inline constexpr DWORD SND_ALIAS = 0x00010000;
inline constexpr DWORD SND_FILENAME = 0x00020000;
inline constexpr DWORD SND_RESOURCE = 0x00040004;

// A missing resource plays the default sound unless SND_NODEFAULT is given, in which case
// the result is FALSE.
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);
inline BOOL PlaySound(LPCWSTR s, HMODULE m, DWORD f) { return PlaySoundW(s, m, f); }
