/*
 * Connects page packets and engine events with the program's windows. A packet first passes the
 * origin check, then splits by browser kind: a child's is posted to its owner, while a popup's is
 * carried out here as a window command or sent to the controller. TargetWindow picks the window
 * for packets, titles and creation notices alike, so they agree on it. Pointers that are sent are
 * lent through PointerLoan for the call; posted records wait in PostedPackets until they are
 * taken.
 */
#include "browser/ClientHandler.h"

#include "afx/Afx.h"
#include "app/PointerLoan.h"
#include "app/UserMessages.h"
#include "app/ZintraConfig.h"
#include "browser/CMyV8Handler.h"
#include "browser/MouseCommands.h"
#include "browser/PostedPackets.h"
#include "browser/WebOrigin.h"
#include "win32/Windows.h"

namespace {

constexpr int kPopupWidth = 800;
constexpr int kPopupHeight = 600;

// Gives null while there is no main window; a message sent to that handle fails and its packet
// goes no further.
HWND ControllerWindow() {
    CWnd* main = AfxGetMainWnd();
    return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

// A temporary copy of `packet` for the controller, valid for the call.
void SendToController(const PacketText& packet, LPARAM route) {
    PacketText copy(packet.GetText());
    // SendMessageW returns only when the receiver is done, so a local copy lives long enough.
    // Declared after the copy, the loan ends before the copy is destroyed.
    const PointerLoan loan(&copy);
    ::SendMessageW(ControllerWindow(), UWM_PACKET, reinterpret_cast<WPARAM>(&copy), route);
}

// Climbs only while the window has WS_CHILD, because GetParent on a top-level window can return
// its owner and the walk would leave the popup. Null in gives null out.
HWND RootWindowOf(HWND window) {
    while (window != nullptr && (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
        HWND parent = ::GetParent(window);
        if (parent == nullptr) break;
        window = parent;
    }
    return window;
}

// Style bits changed with SetWindowLongW show in the frame only after SWP_FRAMECHANGED makes the
// window recompute it. The other flags keep place, size and order, so the zeros are ignored.
void ApplyFrameChange(HWND window) {
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

// The browser's window may hold the mouse capture from the press that started this, so it is
// released first. The posted non-client press then starts the system's own move or size loop,
// which follows the mouse until the button is let go.
void StartMouseMoveOrSize(HWND window, int hitTest) {
    ::ReleaseCapture();
    ::PostMessageW(window, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hitTest), 0);
}

// The system sizes a window only if it has WS_THICKFRAME, which DecoratePopupWindow took away, so
// the style is put back before the press is posted. It stays on after the drag until command 22
// removes it.
void StartMouseResize(HWND window, int hitTest) {
    ::SetWindowLongW(window, GWL_STYLE, ::GetWindowLongW(window, GWL_STYLE) | WS_THICKFRAME);
    StartMouseMoveOrSize(window, hitTest);
}

}  // namespace

bool ClientHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId,
                                             CefRefPtr<CefProcessMessage> message) {
    if (!browser || !message || message->GetName() != "jsPacket") return true;
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    // The calling frame is judged by its own address, so a frame embedded in an allowed page does
    // not inherit that page's permission.
    if (!m_origins.Allows(arguments->GetString(CMyV8Handler::kFrameAddressArgument).ToString16()))
        return true;
    const std::u16string text = arguments->GetString(CMyV8Handler::kTextArgument).ToString16();

    if (!browser->IsPopup()) {
        // PostMessageW returns before the owner handles the message, so a local record would be
        // gone by then. Hold keeps it and gives the value that travels in wParam.
        const WPARAM packet = PostedPackets::Hold(std::make_unique<PacketText>(text));
        // A packet nobody can receive (the owner is gone) would be lost memory.
        if (!::PostMessageW(TargetWindow(browser), UWM_PACKET, packet, 0))
            PostedPackets::Take(packet);
        return true;
    }
    // A popup's packet is acted on within this call, so a temporary record is enough and nothing
    // has to be held.
    ExecutePopupPacket(TargetWindow(browser), PacketText(text));
    return true;
}

bool ClientHandler::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                  const CefString&, CefWindowInfo&, CefRefPtr<CefClient>& client,
                                  CefBrowserSettings&) {
    // Naming this object as the client brings the popup's packets and titles here too; returning
    // false lets the popup open.
    client = this;
    return false;
}

void ClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    if (browser->IsPopup()) {
        DecoratePopupWindow(TargetWindow(browser));
        return;
    }
    // Sent, not posted: the owner gets the raw pointer while this call's reference still keeps the
    // browser alive.
    const PointerLoan loan(browser.get());
    ::SendMessageW(TargetWindow(browser), UWM_BROWSER_CREATED,
                   static_cast<WPARAM>(browser->GetIdentifier()),
                   reinterpret_cast<LPARAM>(browser.get()));
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser>) {
    cef_quit_message_loop();
    ::Sleep(kCloseHoldMs);
}

void ClientHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                        CefRefPtr<CefContextMenuParams>,
                                        CefRefPtr<CefMenuModel> model) {
    // The key is read each time a menu is about to open, so a change to the file applies without a
    // restart. Emptying the model is what suppresses the menu.
    if (ZintraConfig::ForProgram().DevShow() == 1) {
        model->AddItem(kShowDevTools, "SHOW DEV TOOL");
        model->AddItem(kCloseDevTools, "CLOSE DEV TOOLS");
    } else {
        model->Clear();
    }
}

bool ClientHandler::OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                         CefRefPtr<CefContextMenuParams>, int command_id,
                                         EventFlags) {
    CefRefPtr<CefBrowserHost> host = browser->GetHost();
    if (command_id == kShowDevTools) {
        CefWindowInfo info;
        info.SetAsPopup(host->GetWindowHandle(), "DevTools");
        host->ShowDevTools(info, host->GetClient(), CefBrowserSettings(), CefPoint());
    } else if (command_id == kCloseDevTools) {
        host->CloseDevTools();
    }
    return false;
}

void ClientHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
    HWND target = TargetWindow(browser);
    const std::u16string text = title.ToString16();
    // The title TOP|Quotes shows as Quotes and makes the window topmost; a later title without the
    // prefix takes that state away again.
    const bool topmost = text.starts_with(u"TOP|");
    ::SetWindowTextW(target, topmost ? text.substr(4).c_str() : text.c_str());
    ::SetWindowPos(target, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE);
}

HWND ClientHandler::TargetWindow(CefRefPtr<CefBrowser> browser) {
    HWND window = browser->GetHost()->GetWindowHandle();
    // A child browser was created directly inside its owner, so one step up is enough. A popup's
    // browser window can lie deeper, so the walk goes on to the top level.
    return browser->IsPopup() ? RootWindowOf(window) : ::GetParent(window);
}

// Both styles are masked, not overwritten, so that their other bits survive. The frame change
// comes last because it recomputes the frame from the styles set by then.
void ClientHandler::DecoratePopupWindow(HWND popup) {
    HICON icon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128));
    ::SendMessageW(popup, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SendMessageW(popup, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    ::SetWindowLongW(
        popup, GWL_STYLE,
        ::GetWindowLongW(popup, GWL_STYLE) & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME));
    ::SetWindowLongW(
        popup, GWL_EXSTYLE,
        ::GetWindowLongW(popup, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_DLGMODALFRAME));
    ApplyFrameChange(popup);
}

void ClientHandler::ExecutePopupPacket(HWND popup, const PacketText& packet) {
    // A packet without GBN reads as 0 and so goes to the controller, with route 2, to be executed
    // and passed on to the service.
    if (packet.GetNumber(u"GBN", 0) != 9000) {
        SendToController(packet, 2);
        return;
    }
    ExecutePopupCommand(popup, packet.GetNumber(u"CMD", 0), packet);
}

// Acts on the popup itself for the numbers listed; any other, including the 0 of a packet without
// CMD, goes to the controller with route 0 to be executed there.
void ClientHandler::ExecutePopupCommand(HWND popup, int command, const PacketText& packet) {
    switch (command) {
        // Posting lets this packet's handling finish before the popup starts to close.
        case 1:
            ::PostMessageW(popup, WM_CLOSE, 0, 0);
            break;
        case 2:
            ::ShowWindow(popup, SW_MINIMIZE);
            break;
        // Works as a toggle: a minimized or maximized popup is restored, a normal one is
        // maximized.
        case 3:
            ::ShowWindow(popup,
                         (::IsIconic(popup) || ::IsZoomed(popup)) ? SW_RESTORE : SW_SHOWMAXIMIZED);
            ::SetForegroundWindow(popup);
            break;
        // These numbers do nothing here, but they need their labels: without them they would fall
        // to the default and reach the controller.
        case 6:
        case 21:
        case 25:
            break;
        case 10:
            // The popup has no caption of its own, so a press on a pretended one lets the page
            // serve as the drag handle.
            StartMouseMoveOrSize(popup, HTCAPTION);
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 18:
            StartMouseResize(popup, MouseCommandHitTest(command));
            break;
        case 17:
            StartMouseMoveOrSize(popup, HTLEFT);
            break;
        // Each missing number has its own default: a packet with only XX at 100 puts the popup at
        // 100, 0 with a size of 800 by 600, shows it and brings it to the top.
        case 19:
            ::SetWindowPos(popup, HWND_TOP, packet.GetNumber(u"XX", 0), packet.GetNumber(u"YY", 0),
                           packet.GetNumber(u"WW", kPopupWidth),
                           packet.GetNumber(u"HH", kPopupHeight), SWP_SHOWWINDOW);
            break;
        // Takes off the sizing border that StartMouseResize puts on, then has the frame redrawn
        // without it.
        case 22:
            ::SetWindowLongW(
                popup, GWL_STYLE,
                ::GetWindowLongW(popup, GWL_STYLE) & ~static_cast<LONG>(WS_THICKFRAME));
            ApplyFrameChange(popup);
            break;
        case 23:
            // The shell's open verb also starts programs and documents, so only text that
            // IsHttpAddress accepts is handed to it; anything else is ignored.
            if (const std::u16string url = packet.GetValue(u"URL"); IsHttpAddress(url)) {
                ::ShellExecuteW(nullptr, u"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            }
            break;
        default:
            SendToController(packet, 0);
            break;
    }
}
