/*
 * Steps shared by the chat window tests: open a window from packet fields, let its page send a
 * packet, and read back the scripts run and the window's place, advancing the desktop's time after
 * each action.
 */
#include "ChatWindowFixture.h"

#include "packet/PacketText.h"
#include "win32/Windows.h"

namespace lumeno::testing {

using cef::scripted::PageAction;
using cef::scripted::ScriptedBrowser;
using cef::scripted::ScriptValue;

// Widening char by char is enough, since to_string gives only ASCII digits and perhaps a minus
// sign.
std::u16string Decimal(int number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// The fields go in unescaped, so callers pass complete elements.
std::u16string Command(int command, const std::u16string& fields) {
    return u"<PKT><GBN>9000</GBN><CMD>" + Decimal(command) + u"</CMD>" + fields + u"</PKT>";
}

// Takes only the inner fields, adding the PKT element itself; null means the window was not
// created.
CMyBrowserFrame* ChatWindowFixture::Open(const std::u16string& fields, win32::TimeMs settleMs) {
    auto* frame = new CMyBrowserFrame;
    if (!frame->CreateFromPacket(PacketText(u"<PKT>" + fields + u"</PKT>"))) return nullptr;
    frame->SetMenu(nullptr);
    frame->UpdateWindow();
    frame->ShowWindow(SW_SHOW);
    desktop.AdvanceBy(settleMs);
    return frame;
}

CefRefPtr<ScriptedBrowser> ChatWindowFixture::BrowserOf(CMyBrowserFrame& frame) const {
    return BrowserIn(frame.GetView().GetSafeHwnd());
}

// An empty result means either no browser yet or no script run.
std::vector<std::u16string> ChatWindowFixture::Scripts(CMyBrowserFrame& frame) const {
    std::vector<std::u16string> codes;
    if (auto browser = BrowserOf(frame)) {
        for (const auto& script : browser->ExecutedScripts()) codes.push_back(script.code);
    }
    return codes;
}

RECT ChatWindowFixture::WindowRect(HWND window) const {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The frame must already have its browser.
void ChatWindowFixture::PageSends(CMyBrowserFrame& frame, std::u16string packet) {
    BrowserOf(frame)->Run(PageAction::CallNative(
        u"jsPacket", {ScriptValue::String(std::move(packet)), ScriptValue::Function()}));
    desktop.AdvanceBy(50);
}

}  // namespace lumeno::testing
