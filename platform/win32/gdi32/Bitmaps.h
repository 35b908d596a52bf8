// Bitmaps and block transfers. Bitmaps made here are 32 bits per pixel like the screen;
// a new compatible bitmap is black. BitBlt copies pixels from the source context to the
// destination context (SRCCOPY; other raster operations fail), in each context's logical
// units; only the part that lies inside the source bitmap and inside the destination's
// drawing area (visible part and clip region) changes.
//
// Thread: any (GdiLock).
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

inline constexpr DWORD SRCCOPY = 0x00CC0020;

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop);
