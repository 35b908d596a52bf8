/*
 * Builds the addresses and scripts for chat pages and passes packets out of them, to the
 * controller window or to the user's browser. Relative addresses are resolved against the
 * configured base at each call.
 */
#include "windows/ChatPages.h"

#include "afx/Afx.h"
#include "app/PointerLoan.h"
#include "app/UserMessages.h"
#include "app/ZintraConfig.h"
#include "browser/WebOrigin.h"

HWND ControllerWindow() {
    CWnd* main = AfxGetMainWnd();
    return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

void SendCopyToController(const PacketText& packet, LPARAM route) {
    // The copy can live on the stack because SendMessageW returns only after the receiver has
    // handled it; a posted message would outlive it.
    PacketText copy(packet.GetText());
    const PointerLoan loan(&copy);
    ::SendMessageW(ControllerWindow(), UWM_PACKET, reinterpret_cast<WPARAM>(&copy), route);
}

void OpenUrlInUserBrowser(const PacketText& packet) {
    const std::u16string address = packet.GetValue(u"URL");
    if (!IsHttpAddress(address)) return;
    ::ShellExecuteW(nullptr, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::u16string ChatServiceBaseAddress() { return ZintraConfig::ForProgram().ChatServiceAddress(); }

std::u16string LoginPageAddress() { return ChatServiceBaseAddress() + u"login"; }

std::u16string ChatPageAddress(const std::u16string& address) {
    if (address.starts_with(u"http")) return address;
    return ChatServiceBaseAddress() + address;
}

std::u16string DeliveryScript(const PacketText& packet) {
    // The quotes are added here, so GetScriptText supplies only the inside of the string literal.
    return u"JSRecv(\"" + packet.GetScriptText() + u"\")";
}
