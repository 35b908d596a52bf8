// Menus and popup menus.
//
// TrackPopupMenu is modal: it sends WM_ENTERMENULOOP and WM_INITMENUPOPUP to the owner,
// then runs the thread's messages (timers and other messages keep running) until the
// desktop's user chooses an item or dismisses the menu (DesktopControl::ChooseMenuItem),
// then sends WM_EXITMENULOOP. A choice that names no enabled command item of the menu
// dismisses it. With TPM_RETURNCMD the chosen identifier (0 when dismissed) is returned and
// nothing is sent; otherwise the choice is posted to the owner as WM_COMMAND and the result
// is TRUE.
//
// A window's menu bar (SetMenu, or the menu given to CreateWindowExW) belongs to the window
// and is destroyed with it; SetMenu(hwnd, nullptr) detaches it, leaving it to the caller.
//
// Thread: the owner window's thread.
#pragma once

#include "win32/WinTypes.h"

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
// Return the item's previous state, or (DWORD)-1 / -1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable);
HMENU GetMenu(HWND hWnd);
BOOL SetMenu(HWND hWnd, HMENU menu);
// From the program's resource table (the module handle is not looked at).
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hWnd,
                    const RECT* rect);

inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCWSTR t) { return AppendMenuW(m, f, id, t); }
inline HMENU LoadMenu(HINSTANCE i, LPCWSTR n) { return LoadMenuW(i, n); }
