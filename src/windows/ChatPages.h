// What every chat window shares: the controller it reports to, the chat service's base
// address, the addresses pages are opened at, and the script that hands a packet to a page.
//
// Thread: the UI thread.
#pragma once

#include <string>

#include "packet/PacketText.h"
#include "win32/Windows.h"

// The controller: the application's main window (AfxGetMainWnd), or null.
HWND ControllerWindow();
// Sends the controller UWM_PACKET with a temporary copy of `packet` (valid for the call)
// and `route` as lParam.
void SendCopyToController(const PacketText& packet, LPARAM route);
// Opens the packet's URL with the user's browser (shell verb "open", shown normally) when
// it is an absolute HTTP or HTTPS address; anything else is ignored.
void OpenUrlInUserBrowser(const PacketText& packet);
// "http://<chat service host>/" of the running installation (ZintraConfig::ForProgram).
std::u16string ChatServiceBaseAddress();
// The service's login page: the base address followed by "login".
std::u16string LoginPageAddress();
// `address` as it is when it starts with "http" (at its first character), else the base
// address followed by it: "chat?seq=5" and "/tt" are pages of the service.
std::u16string ChatPageAddress(const std::u16string& address);
// "JSRecv(\"<the packet's script text>\")": the page receives the packet exactly.
std::u16string DeliveryScript(const PacketText& packet);
