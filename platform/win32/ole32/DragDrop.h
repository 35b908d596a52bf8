// Drag and drop registration of windows. Nothing on this desktop registers drop targets,
// so revoking reports that the window was not registered; the call is recorded
// (DesktopControl::RevokedDragDrops).
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);

HRESULT RevokeDragDrop(HWND hwnd);
