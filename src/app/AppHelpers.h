// Helpers of the application shell that other parts of the program use.
//
// Thread: the UI thread (SendPacketByCopyData sends a message and waits for its answer,
// at most kPacketAnswerLimitMs; the others have no state).
#pragma once

#include <string>

#include "packet/PacketText.h"
#include "win32/Windows.h"

// The running executable's folder: its full file name up to, not including, the last
// backslash ("Z:\opt\lumeno" for Z:\opt\lumeno\Lumeno.exe).
std::u16string GetExeFolder();

// Whether `path` names something that exists (the path is converted to the ANSI code page
// and tested for existence only).
bool FileExists(const std::u16string& path);

// Ends the first running process, in snapshot order, whose executable file name contains
// `name` without regard to the case of a-z; at most one process per call. TRUE when one
// was ended. An empty name matches no process.
BOOL KillProcessByName(const std::u16string& name);

// A second start's hand-over to the running first instance, found by its controller's
// window class "LumenoNetClass": posts it UWM_SHOW_MAIN, waits 100 ms, then hands it
// `commandPacket` (SendPacketByCopyData) when its GBN is above 0. Nothing happens when no
// such window exists. Returns whether one was found.
bool HandOverToFirstInstance(const PacketText& commandPacket);

// Hands `packet` to `window` (possibly another process's) as WM_COPYDATA of kind
// COPYDATA_PACKET: its text in the ANSI code page and one NUL byte, cbData counting the
// NUL; wParam is the calling thread's main window, or null. Returns the receiver's answer,
// or 0 when the send failed or another process did not answer within kPacketAnswerLimitMs
// (it still gets the packet once it runs: a hung first instance cannot hold a second start
// for good).
inline constexpr UINT kPacketAnswerLimitMs = 5000;
LRESULT SendPacketByCopyData(HWND window, const PacketText& packet);
