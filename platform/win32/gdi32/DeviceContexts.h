// Device contexts and the objects selected into them.
//
// A memory context (CreateCompatibleDC) starts with a 1 × 1 default bitmap, the white
// brush, the black pen and the system font; it draws into the bitmap selected into it.
// SelectObject returns the object of the same kind that was selected before (for a
// region: the region's complexity, the region copied in as the clip region). A bitmap can
// be selected into one memory context at a time. DeleteObject of a stock object does
// nothing and succeeds; deleting an object still selected leaves the context drawing with
// the default of its kind.
//
// GetDeviceCaps answers for the screen (96 logical pixels per inch, 32 bits per pixel);
// contexts here are raster displays, never printers.
//
// Thread: any (GdiLock).
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_FONT = 6;
inline constexpr UINT OBJ_BITMAP = 7;

inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int DT_PLOTTER = 0;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

HGDIOBJ GetStockObject(int index);
// A memory context compatible with `hdc` (the screen when null).
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
int GetDeviceCaps(HDC hdc, int index);
// BITMAP for bitmaps, LOGFONTW for fonts; returns the bytes written (0 on failure), or
// with a null buffer the size needed.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

inline int GetObject(HGDIOBJ o, int n, LPVOID b) { return GetObjectW(o, n, b); }
