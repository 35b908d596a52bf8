// Chat windows as the controller makes them, on the bridge fixture (scripted engine,
// virtual clock, recording controller): a new CMyBrowserFrame built from a creation
// packet, its menu taken off, shown, and its browser given time to come.
#pragma once

#include <string>
#include <vector>

#include "browser/BridgeFixture.h"
#include "windows/CMyBrowserFrame.h"

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace lumeno::testing {

class ChatWindowFixture : public BridgeFixture {
protected:
    // A chat window made from "<PKT>" + fields + "</PKT>", after 100 ms of the clock (its
    // browser exists and the page has loaded). Null when the creation failed.
    CMyBrowserFrame* Open(const std::u16string& fields, win32::TimeMs settleMs = 100);
    // The scripted browser of `frame`'s view.
    CefRefPtr<cef::scripted::ScriptedBrowser> BrowserOf(CMyBrowserFrame& frame) const;
    // The code of every script run in `frame`'s page.
    std::vector<std::u16string> Scripts(CMyBrowserFrame& frame) const;
    RECT WindowRect(HWND window) const;
    // The page of `frame` sends `packet` with Vamoro.jsPacket; 50 ms of the clock pass.
    void PageSends(CMyBrowserFrame& frame, std::u16string packet);
};

// "<PKT><GBN>9000</GBN><CMD>n</CMD>" + fields + "</PKT>".
std::u16string Command(int command, const std::u16string& fields = {});
std::u16string Decimal(int number);

}  // namespace lumeno::testing
