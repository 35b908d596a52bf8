#include "windows/ChatPages.h"

#include "afx/Afx.h"
#include "app/ZintraConfig.h"

HWND ControllerWindow() {
    CWnd* main = AfxGetMainWnd();
    return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

std::u16string ChatServiceBaseAddress() { return ZintraConfig::ForProgram().ChatServiceAddress(); }

std::u16string LoginPageAddress() { return ChatServiceBaseAddress() + u"login"; }

std::u16string ChatPageAddress(const std::u16string& address) {
    if (address.starts_with(u"http")) return address;
    return ChatServiceBaseAddress() + address;
}

std::u16string DeliveryScript(const PacketText& packet) {
    return u"JSRecv(\"" + packet.GetScriptText() + u"\")";
}
