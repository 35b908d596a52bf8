/*
 * Runs a popup browser window from its opening packet to its own deletion. CreateFromPacket stores
 * the packet before it creates the window, because OnCreate already reads the title from it;
 * OnCreate starts a timer whose first tick creates the browser and begins the entry. The browser's
 * announcement and later posted packets both arrive in DefWindowProc: the first is stored and
 * fitted, the others run as window commands or go to the controller. The window deletes itself in
 * PostNcDestroy, so it must be allocated with new.
 */
#include "windows/CMyBrowser.h"

#include "app/PointerLoan.h"
#include "app/UserMessages.h"
#include "app/UserProfile.h"
#include "browser/ClientApp.h"
#include "browser/MouseCommands.h"
#include "browser/PostedPackets.h"
#include "windows/ChatPages.h"
#include "windows/WorkArea.h"

namespace {

constexpr UINT kStartDelayMs = 100;
constexpr DWORD kWindowStyle = WS_POPUP | WS_SYSMENU;
constexpr UINT kFullRedraw = RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE;
constexpr const char16_t* kPacketWithoutRecord = u"<PKT><TP>5</TP></PKT>";

// Turns edges into position and size: {100, 50, 500, 350} becomes {100, 50, 400, 300}.
UserProfile::Placement PlaceOf(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

CMyBrowser::CMyBrowser() = default;

CMyBrowser::~CMyBrowser() { m_browser = nullptr; }

BOOL CMyBrowser::CreateFromPacket(const PacketText* packet, CWnd* parent) {
    const LPCWSTR className = CPopupEntry::RegisterWindowClass();
    // The window keeps its own copy, so the caller's packet need not outlive this call. GetText
    // takes no lock, so no other thread may be changing that packet meanwhile.
    m_pPacket =
        std::make_unique<PacketText>(packet != nullptr ? packet->GetText() : kPacketWithoutRecord);
    m_nKind = m_pPacket->GetNumber(u"TP", kDefaultKind);
    RECT place = CPopupEntry::FinalRectFrom(*m_pPacket, kDefaultHeight);
    if (m_nKind == kChatRoom) {
        if (CWinApp* app = AfxGetApp()) {
            // The profile answers in position and size, so the result is turned back into edges
            // before it replaces the packet's rectangle.
            const UserProfile::Placement saved = UserProfile(*app).WindowPlacement(
                UserProfile::PlacedWindow::ChatRoom, PlaceOf(place));
            place = {saved.x, saved.y, saved.x + saved.width, saved.y + saved.height};
        }
    }
    m_entry.SetFinalRect(place);
    // The window may start at a different rectangle from its final one; the entry object has been
    // given the final one.
    const RECT creation = CPopupEntry::CreationRect(place, *m_pPacket);
    return CreateEx(WS_EX_LAYERED, className, u"", kWindowStyle, creation.left, creation.top,
                    creation.right - creation.left, creation.bottom - creation.top,
                    parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr);
}

BOOL CMyBrowser::PreCreateWindow(CREATESTRUCT& cs) {
    // Keeps a click from bringing the window to the foreground; ToggleMaximised therefore asks for
    // the foreground itself.
    cs.dwExStyle |= WS_EX_NOACTIVATE;
    return CWnd::PreCreateWindow(cs);
}

LRESULT CMyBrowser::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UWM_BROWSER_CREATED) {
        // Only the engine's own announcement, which lends the browser.
        if (!PointerLoan::Covers(lParam)) return 0;
        // The assignment takes a counted reference, so the browser stays valid after the loan
        // ends.
        m_browser = reinterpret_cast<CefBrowser*>(lParam);
        FitBrowser();
        // If the window gained focus before the browser existed, OnSetFocus had nobody to pass it
        // to, so it is passed on now.
        if (::GetFocus() == m_hWnd) m_browser->GetHost()->SetFocus(true);
        return 0;
    }
    if (message == UWM_PACKET) {
        // Ours from now on (when the engine's client posted it, not anyone else); a command
        // may destroy the window, and with it this object.
        std::unique_ptr<PacketText> packet = PostedPackets::Take(wParam);
        // The packet is held by this stack frame, not by the window, so it outlives a command that
        // deletes the object; no member is touched afterwards.
        if (packet) ExecutePacket(*packet);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

const MessageMap& CMyBrowser::ClassMessageMap() {
    static const MessageMap map(&CWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_SIZE, &CMyBrowser::OnSize>(),
                                    MapMessage<WM_TIMER, &CMyBrowser::OnTimer>(),
                                    MapMessage<WM_CREATE, &CMyBrowser::OnCreate>(),
                                    MapMessage<WM_ERASEBKGND, &CMyBrowser::OnEraseBkgnd>(),
                                    MapMessage<WM_CLOSE, &CMyBrowser::OnClose>(),
                                    MapMessage<WM_GETMINMAXINFO, &CMyBrowser::OnGetMinMaxInfo>(),
                                    MapMessage<WM_SIZING, &CMyBrowser::OnSizing>(),
                                    MapMessage<WM_SETFOCUS, &CMyBrowser::OnSetFocus>(),
                                });
    return map;
}

const MessageMap& CMyBrowser::GetMessageMap() const { return ClassMessageMap(); }

// No member may be used after this, the last step of the window's destruction.
void CMyBrowser::PostNcDestroy() { delete this; }

int CMyBrowser::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    SetWindowText(m_pPacket->GetValue(u"DLGTIT").c_str());
    SetTimer(CPopupEntry::kStartTimer, kStartDelayMs);
    return 0;
}

void CMyBrowser::OnTimer(UINT_PTR nIDEvent) {
    // The start tick also goes on to the entry object below, which by then has begun.
    if (nIDEvent == CPopupEntry::kStartTimer) BeginEntry();
    m_entry.OnTimer(*this, *m_pPacket, nIDEvent);
    CWnd::OnTimer(nIDEvent);
}

void CMyBrowser::BeginEntry() {
    // Window timers repeat, so without this each further tick would create another browser.
    KillTimer(CPopupEntry::kStartTimer);
    RECT client{};
    GetClientRect(&client);
    ClientApp::CreateBrowser(m_hWnd, StartAddress(), client.left, client.top, client.right,
                             client.bottom);
    m_entry.Begin(*this, *m_pPacket);
}

std::u16string CMyBrowser::StartAddress() const {
    const std::u16string login = LoginPageAddress();
    const std::u16string address = m_pPacket->GetValue(u"URL", login);
    // A full address, http or https, is used as it stands. Other text is appended to the login
    // address with no separator, so "a/b" gives the login address followed by "a/b", and an empty
    // URL field gives the login address alone.
    if (address.starts_with(u"http")) return address;
    return login + address;
}

void CMyBrowser::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    FitBrowser();
}

void CMyBrowser::OnSizing(UINT fwSide, LPRECT pRect) {
    CWnd::OnSizing(fwSide, pRect);
    // The proposed rectangle is not applied yet, so this fits the browser to the present client
    // area; the WM_SIZE that follows fits the new one.
    FitBrowser();
}

BOOL CMyBrowser::OnEraseBkgnd(HDC) { return TRUE; }

void CMyBrowser::OnClose() {
    // Layering comes off before the window goes, and the whole frame with its children must be
    // redrawn for that change to show.
    ModifyStyleEx(WS_EX_LAYERED, 0);
    RedrawWindow(nullptr, nullptr, kFullRedraw);
    // Saved before the base handling, which destroys the window. A minimised window is skipped
    // because its rectangle is not the one the user arranged.
    if (m_nKind == kChatRoom && !IsIconic()) SaveGeometry();
    CWnd::OnClose();
}

void CMyBrowser::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CWnd::OnGetMinMaxInfo(lpMMI); }

void CMyBrowser::OnSetFocus(CWnd*) {
    if (m_browser) m_browser->GetHost()->SetFocus(true);
}

void CMyBrowser::FitBrowser() {
    HWND browserWindow = m_browser ? m_browser->GetHost()->GetWindowHandle() : nullptr;
    // Covers both a browser not yet announced and one without a window, so the size handlers can
    // call this at any time.
    if (browserWindow == nullptr) return;
    RECT client{};
    GetClientRect(&client);
    ::SetWindowPos(browserWindow, nullptr, client.left, client.top, client.right - client.left,
                   client.bottom - client.top, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CMyBrowser::ExecutePacket(const PacketText& packet) {
    // A packet without GBN reads as 0 and so goes to the controller as well.
    if (packet.GetNumber(u"GBN", 0) != 9000) {
        SendCopyToController(packet, 2);
        return;
    }
    ExecuteWindowCommand(packet.GetNumber(u"CMD", 0), packet);
}

void CMyBrowser::ExecuteWindowCommand(int command, const PacketText& packet) {
    switch (command) {
        case 1:
            // Posted rather than sent, so the close runs after the current packet has been dealt
            // with.
            PostMessage(WM_CLOSE);
            break;
        case 2:
            ShowWindow(SW_MINIMIZE);
            break;
        case 3:
            ToggleMaximised();
            break;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
            ::ReleaseCapture();
            // With the capture released, a button press on a frame part makes the system start its
            // own move or size loop, so the page can act as caption or border.
            PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(MouseCommandHitTest(command)), 0);
            break;
        case 20:
            OpenSideWindow(packet);
            break;
        case 23:
            OpenUrlInUserBrowser(packet);
            break;
        case 24:
            FlashWindow(TRUE);
            break;
        case 6:
        case 21:
        case 22:
        case 25:
            // Accepted without effect; the default branch would forward these to the controller.
            break;
        default:
            // A missing CMD reads as 0 and ends up here too.
            SendCopyToController(packet, 0);
            break;
    }
}

void CMyBrowser::ToggleMaximised() {
    // A minimised window is restored, never maximised directly, even if its style has no
    // WS_MAXIMIZE.
    const bool restore = IsIconic() || (GetStyle() & WS_MAXIMIZE) != 0;
    ShowWindow(restore ? SW_RESTORE : SW_SHOWMAXIMIZED);
    SetForegroundWindow();
}

void CMyBrowser::OpenSideWindow(const PacketText& packet) {
    // A copy, because the fields set below must not alter the caller's packet. Both sends are
    // synchronous, so this local record and its loan last until the controller has returned.
    PacketText side(packet.GetText());
    const PointerLoan loan(&side);
    if (m_nKind != kChatRoom) {
        ::SendMessageW(ControllerWindow(), UWM_PACKET, reinterpret_cast<WPARAM>(&side), 0);
        return;
    }
    std::u16string title;
    GetWindowText(title);
    side.SetValue(u"DLGTIT", title + u",s");

    RECT window{};
    GetWindowRect(&window);
    // The new window gets this one's size, one pixel to its right. With this window at 200 to 600,
    // it spans 601 to 1001.
    RECT beside{window.right + 1, window.top, 0, 0};
    beside.right = beside.left + (window.right - window.left);
    beside.bottom = beside.top + (window.bottom - window.top);
    RECT area{};
    GetWorkArea(&area);
    if (beside.right > area.right) {
        // Both move left by the overhang, which keeps the gap. With the work area ending at 900,
        // the shift is 101: this window goes to 99 to 499 and the new one to 500 to 900.
        const int shift = beside.right - area.right;
        ::OffsetRect(&window, -shift, 0);
        ::OffsetRect(&beside, -shift, 0);
        MoveWindow(&window, TRUE);
    }
    // Written after the shift, so the controller receives the final place, replacing any the
    // packet brought.
    side.SetNumber(u"XX", beside.left);
    side.SetNumber(u"YY", beside.top);
    side.SetNumber(u"WW", beside.right - beside.left);
    side.SetNumber(u"HH", beside.bottom - beside.top);
    ::SendMessageW(ControllerWindow(), UWM_PACKET, reinterpret_cast<WPARAM>(&side),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

void CMyBrowser::SaveGeometry() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return;
    RECT window{};
    // Needs a live window, hence the call from OnClose rather than from the destructor.
    GetWindowRect(&window);
    UserProfile(*app).SaveWindowPlacement(UserProfile::PlacedWindow::ChatRoom, PlaceOf(window));
}
