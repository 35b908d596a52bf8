// The class library's own identifiers and style bits. Numeric values are the class
// library's public ones, so resources and code written for it keep their meaning.
#pragma once

#include "win32/Windows.h"

// The frame's client pane: the view a frame window lays out over its client area.
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
// The string resource naming the application when the application object gets no name.
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

// Frame style: the frame's title follows its document. This class library has no
// documents, so the bit is accepted and has no effect of its own.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// Style of a frame's view: a visible bordered child.
inline constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;

// Command routing: the notification code of a menu, accelerator or button command.
inline constexpr int CN_COMMAND = 0;

// m_dwRestartManagerSupportFlags: restart the program after a crash or an update.
inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;
