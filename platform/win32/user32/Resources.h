// Reading the program's resources (see ResourceTable.h). Module handles are accepted and
// not looked at: the program has one resource table. The standard icon IDI_APPLICATION is
// there with a null module.
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/ResourceTypes.h"

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT LR_DEFAULTCOLOR = 0x00000000;
inline constexpr UINT LR_LOADFROMFILE = 0x00000010;
inline constexpr UINT LR_DEFAULTSIZE = 0x00000040;
inline constexpr UINT LR_LOADMAP3DCOLORS = 0x00001000;
inline constexpr UINT LR_CREATEDIBSECTION = 0x00002000;
inline constexpr UINT LR_SHARED = 0x00008000;

HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// Bitmaps are copies the caller deletes (DeleteObject); icons are shared. With
// LR_LOADMAP3DCOLORS the greys 128, 192 and 223 become the 3-D shadow, face and light
// colours. Loading from files is not supported.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// Copies at most bufferMax − 1 characters and a NUL; with bufferMax 0 stores a read-only
// pointer to the string in *buffer instead. Returns the characters, 0 when missing.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

inline HICON LoadIcon(HINSTANCE i, LPCWSTR n) { return LoadIconW(i, n); }
inline HANDLE LoadImage(HINSTANCE i, LPCWSTR n, UINT t, int cx, int cy, UINT f) {
    return LoadImageW(i, n, t, cx, cy, f);
}
inline int LoadString(HINSTANCE i, UINT id, LPWSTR b, int n) { return LoadStringW(i, id, b, n); }
inline HRSRC FindResource(HMODULE m, LPCWSTR n, LPCWSTR t) { return FindResourceW(m, n, t); }
