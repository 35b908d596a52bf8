// Fonts and text: logical fonts by face and height, text and background colours, and
// DrawTextW with the layout Windows documents for its flags. Glyphs come from pango on
// the fonts fontconfig finds; the layer's own fontconfig configuration maps the Windows
// faces the program names ("Malgun Gothic", "굴림", "Segoe UI" …) to installed faces with
// Hangul, without reading or changing the user's configuration.
//
// DrawTextW: DT_SINGLELINE keeps one line (line breaks are shown, not followed);
// DT_VCENTER and DT_BOTTOM take effect only with it; DT_WORDBREAK wraps at word
// boundaries (and between Hangul syllables) within the rectangle's width; line breaks
// start a new line otherwise; DT_EXPANDTABS expands tabs to eight average characters;
// DT_EXTERNALLEADING adds the font's leading between lines; DT_END_ELLIPSIS replaces the
// end of a line that does not fit, and with DT_WORDBREAK the end of the last line that
// fits in the rectangle's height (lines below it are not drawn); without DT_NOPREFIX "&"
// underlines the next character and "&&" is one "&". Text is clipped to the rectangle
// unless DT_NOCLIP. DT_CALCRECT draws nothing and sets the rectangle's right and bottom
// to the text's extent. Returns the text's height in logical units (with DT_VCENTER or
// DT_BOTTOM the offset of its bottom from the rectangle's top), 0 on failure.
//
// Thread: any (GdiLock).
#pragma once

#include "win32/WinTypes.h"
#include "win32/gdi32/TextTypes.h"
#include "win32/user32/WinUserTypes.h"

HFONT CreateFontIndirectW(const LOGFONTW* logFont);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);

// Each returns the previous value; CLR_INVALID (or 0 for the mode) for a bad context.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);

// `count` −1: the text is NUL-terminated.
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
// The extent of one line of text in the selected font, in logical units.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size);

inline HFONT CreateFontIndirect(const LOGFONTW* f) { return CreateFontIndirectW(f); }
inline int DrawText(HDC h, LPCWSTR t, int n, LPRECT r, UINT f) { return DrawTextW(h, t, n, r, f); }
