// Mapping modes: how logical units become device units,
//   device = (logical − window origin) × viewport extent / window extent + viewport origin.
// MM_TEXT maps one to one and ignores extents; MM_ANISOTROPIC takes both extents as set;
// MM_ISOTROPIC shrinks one viewport extent so that units are equal along both axes.
//
// Thread: any (GdiLock).
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// Returns the previous mode; 0 for a bad context or another mode.
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT origin);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin);
// Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC (TRUE and nothing done
// otherwise); a zero extent fails.
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous);
BOOL GetWindowExtEx(HDC hdc, SIZE* extent);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous);
BOOL GetViewportExtEx(HDC hdc, SIZE* extent);
BOOL LPtoDP(HDC hdc, LPPOINT points, int count);
BOOL DPtoLP(HDC hdc, LPPOINT points, int count);
