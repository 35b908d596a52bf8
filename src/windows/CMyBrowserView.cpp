/*
 * Hosts the embedded browser of a chat window, passes packets between its page and the program,
 * and carries out the page's window commands. A packet from the page arrives as UWM_PACKET;
 * ExecutePacket turns GBN 9000 into an action on the owning frame and sends other kinds to the
 * controller. Packets queued for the page wait in m_queue, accessed under its lock, until a timer
 * tick delivers one. OnBrowserCreated stores the browser and starts the timers; until then the
 * methods that need a browser do nothing. m_pFrame must be set before the first command comes in.
 */
#include "windows/CMyBrowserView.h"

#include <memory>

#include "app/PointerLoan.h"
#include "app/UserMessages.h"
#include "browser/MouseCommands.h"
#include "browser/PostedPackets.h"
#include "browser/WebOrigin.h"
#include "windows/CMyBrowserFrame.h"
#include "windows/ChatPages.h"
#include "windows/WorkArea.h"

namespace {

constexpr int kLoggedOutWidth = 400;
constexpr int kLoggedOutHeight = 600;

}  // namespace

CMyBrowserView::CMyBrowserView() = default;

CMyBrowserView::~CMyBrowserView() {
    for (;;) {
        m_queue.Lock();
        // The queue holds raw pointers it owns, so packets never delivered are deleted here; null
        // means it is empty.
        auto* packet = static_cast<PacketText*>(m_queue.RemoveHead());
        m_queue.Unlock();
        if (packet == nullptr) break;
        delete packet;
    }
    m_browser = nullptr;
}

BOOL CMyBrowserView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CWnd::PreCreateWindow(cs)) return FALSE;
    // The frame asks for WS_BORDER when it creates the view, but the border is drawn in
    // OnEraseBkgnd, so the system's own is taken off.
    cs.style &= ~static_cast<LONG>(WS_BORDER);
    // The two redraw styles invalidate the whole view on a size change; otherwise the old border
    // line would remain inside the enlarged area.
    cs.lpszClass =
        AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
    return TRUE;
}

LRESULT CMyBrowserView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UWM_BROWSER_CREATED) {
        // Only the engine's own announcement, which lends the browser: a pointer sent or
        // posted from anywhere else is nothing of ours.
        if (PointerLoan::Covers(lParam)) OnBrowserCreated(reinterpret_cast<CefBrowser*>(lParam));
        return 0;
    }
    if (message == UWM_PACKET) {
        // Ours from now on (when the engine's client posted it, not anyone else); the
        // command may close the chat window, and with it this view, so nothing of the view
        // is touched after it.
        std::unique_ptr<PacketText> packet = PostedPackets::Take(wParam);
        if (packet) ExecutePacket(*packet);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CMyBrowserView::ExecuteScript(const std::u16string& script) {
    if (!m_browser) return;
    CefRefPtr<CefFrame> frame = m_browser->GetMainFrame();
    // The page's address only labels the script in the engine's error reports.
    if (frame) frame->ExecuteJavaScript(script, frame->GetURL(), 0);
}

void CMyBrowserView::LoadUrl(const std::u16string& address) {
    // Before the browser exists the address is dropped, not kept for later, and m_strRequestedUrl
    // stays as it was.
    if (!m_browser) return;
    m_strRequestedUrl = ChatPageAddress(address);
    if (CefRefPtr<CefFrame> frame = m_browser->GetMainFrame()) frame->LoadURL(m_strRequestedUrl);
}

void CMyBrowserView::ReloadPage() {
    if (m_browser) m_browser->Reload();
}

void CMyBrowserView::FitBrowser() {
    HWND browserWindow = m_browser ? m_browser->GetHost()->GetWindowHandle() : nullptr;
    if (browserWindow == nullptr) return;
    // The browser window is inset by 1 on each side to leave the drawn border visible: a 400 by
    // 600 client area gives it 398 by 598 at (1, 1).
    RECT client{};
    GetClientRect(&client);
    ::InflateRect(&client, -1, -1);
    HDWP positions = ::BeginDeferWindowPos(1);
    positions =
        ::DeferWindowPos(positions, browserWindow, nullptr, client.left, client.top,
                         client.right - client.left, client.bottom - client.top, SWP_NOZORDER);
    ::EndDeferWindowPos(positions);
}

// The queue takes the packet over: it must come from new, and the caller must not use it
// afterwards, because DeliverNextQueued or the destructor deletes it.
void CMyBrowserView::EnqueuePacket(PacketText* packet) {
    m_queue.Lock();
    m_queue.AddTail(packet);
    m_queue.Unlock();
}

// False also means that there is no browser. DeliverNextQueued and CheckLoading run from timers
// that OnBrowserCreated starts, so they do not mistake that for a loaded page.
bool CMyBrowserView::IsLoading() const { return m_browser && m_browser->IsLoading(); }

const MessageMap& CMyBrowserView::ClassMessageMap() {
    static const MessageMap map(&CWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_ERASEBKGND, &CMyBrowserView::OnEraseBkgnd>(),
                                    MapMessage<WM_SIZE, &CMyBrowserView::OnSize>(),
                                    MapMessage<WM_SIZING, &CMyBrowserView::OnSizing>(),
                                    MapMessage<WM_CLOSE, &CMyBrowserView::OnClose>(),
                                    MapMessage<WM_PAINT, &CMyBrowserView::OnPaint>(),
                                    MapMessage<WM_TIMER, &CMyBrowserView::OnTimer>(),
                                    MapMessage<WM_SETFOCUS, &CMyBrowserView::OnSetFocus>(),
                                });
    return map;
}

const MessageMap& CMyBrowserView::GetMessageMap() const { return ClassMessageMap(); }

BOOL CMyBrowserView::OnEraseBkgnd(HDC hDC) {
    RECT client{};
    GetClientRect(&client);
    ::InflateRect(&client, -1, -1);
    CDC* dc = CDC::FromHandle(hDC);
    CPen pen(PS_SOLID, kBorderWidth, kBorderColor);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(client.left, client.top);
    dc->LineTo(client.right, client.top);
    dc->LineTo(client.right, client.bottom);
    dc->LineTo(client.left, client.bottom);
    dc->LineTo(client.left, client.top);
    // The pen has to leave the device context before its destructor deletes it at the end of this
    // method.
    dc->SelectObject(previous);
    return FALSE;
}

void CMyBrowserView::OnSize(UINT nType, int cx, int cy) {
    NotifyHostMoveOrResize();
    CWnd::OnSize(nType, cx, cy);
    FitBrowser();
}

void CMyBrowserView::OnSizing(UINT fwSide, LPRECT pRect) {
    CWnd::OnSizing(fwSide, pRect);
    NotifyHostMoveOrResize();
}

void CMyBrowserView::OnClose() {
    // With false the close is not forced, so the page's beforeunload handler still gets its turn.
    if (m_browser) m_browser->GetHost()->CloseBrowser(false);
    CWnd::OnClose();
}

void CMyBrowserView::OnPaint() {
    // BeginPaint triggers WM_ERASEBKGND, which draws the border, and it validates the update
    // region. Without this pair WM_PAINT would keep coming back.
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
}

void CMyBrowserView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kQueueTimer) {
        DeliverNextQueued();
    } else if (nIDEvent == kLoadWatchdogTimer) {
        CheckLoading();
    }
    CWnd::OnTimer(nIDEvent);
}

void CMyBrowserView::OnBrowserCreated(CefBrowser* browser) {
    // Storing the pointer in the CefRefPtr takes a reference, which keeps the browser alive after
    // the loan for this message has ended.
    m_browser = browser;
    if (HWND browserWindow = m_browser ? m_browser->GetHost()->GetWindowHandle() : nullptr) {
        // Nothing dropped onto the page: a file dropped there would replace the chat page.
        ::RevokeDragDrop(::GetWindow(browserWindow, GW_CHILD));
    }
    SetTimer(kQueueTimer, kQueueIntervalMs);
    SetTimer(kLoadWatchdogTimer, kLoadWatchdogMs);
    // The WM_SIZE messages that came before the browser had nothing to fit, so the current size is
    // applied now.
    FitBrowser();
    // A window activated before its browser came holds the focus for it.
    if (m_browser && ::GetFocus() == m_hWnd) m_browser->GetHost()->SetFocus(true);
}

void CMyBrowserView::OnSetFocus(CWnd*) {
    if (m_browser) m_browser->GetHost()->SetFocus(true);
}

void CMyBrowserView::DeliverNextQueued() {
    // While a page loads the queue is left untouched, since a script run now could be lost with
    // the document being replaced.
    if (IsLoading()) return;
    m_queue.Lock();
    // At most one packet leaves per tick, oldest first, and the lock is released before the script
    // runs. The unique_ptr deletes the packet after delivery.
    std::unique_ptr<PacketText> packet(static_cast<PacketText*>(m_queue.RemoveHead()));
    m_queue.Unlock();
    if (packet) ExecuteScript(DeliveryScript(*packet));
}

void CMyBrowserView::CheckLoading() {
    KillTimer(kLoadWatchdogTimer);
    // The watchdog ends at the first tick that finds the page loaded. A page still loading is
    // reloaded and given another full interval.
    if (!IsLoading()) return;
    ReloadPage();
    SetTimer(kLoadWatchdogTimer, kLoadWatchdogMs);
}

void CMyBrowserView::ExecutePacket(PacketText& packet) {
    // A packet without GBN reads as 0 and therefore goes to the controller too.
    if (packet.GetNumber(u"GBN", 0) != 9000) {
        SendCopyToController(packet, 2);
        return;
    }
    ExecuteWindowCommand(packet.GetNumber(u"CMD", 0), packet);
}

void CMyBrowserView::ExecuteWindowCommand(int command, PacketText& packet) {
    CMyBrowserFrame& frame = *m_pFrame;
    switch (command) {
        case 1:
            // The frame and this view may be gone when this returns, so nothing after the switch
            // may touch either of them.
            HideOrClose(packet);
            break;
        case 2:
            frame.ShowWindow(SW_MINIMIZE);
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
            // The commands 10 to 18 differ only in the hit-test code, which names the part of the
            // window the mouse is taken to hold.
            StartMouseMoveOrSize(MouseCommandHitTest(command));
            break;
        case 19:
            PlaceWindow(packet);
            break;
        case 20:
            OpenSideWindow(packet);
            break;
        case 21:
            // A missing V reads as 0, which SetOpacity raises to 1 percent.
            frame.SetOpacity(packet.GetNumber(u"V", 0));
            break;
        case 23:
            OpenUrlInUserBrowser(packet);
            break;
        case 24:
            frame.FlashWindow(TRUE);
            break;
        case 29:
            frame.m_bFollow = packet.GetNumber(u"V", 0) != 0 ? TRUE : FALSE;
            break;
        default:
            // The lParam names the window the command came from, unlike the 2 that marks packets
            // of other kinds.
            SendCopyToController(packet, reinterpret_cast<LPARAM>(frame.GetSafeHwnd()));
            break;
    }
}

void CMyBrowserView::HideOrClose(const PacketText& packet) {
    CMyBrowserFrame& frame = *m_pFrame;
    // HIDE 1 hides a window of any kind, and 2 asks the controller to close; that request is
    // posted, so this handler finishes first. Without HIDE the kind decides.
    switch (packet.GetNumber(u"HIDE", 0)) {
        case 1:
            frame.ShowWindow(SW_HIDE);
            break;
        case 2:
            ::PostMessageW(ControllerWindow(), WM_CLOSE, 0, 0);
            break;
        default:
            // The main window is only hidden, which keeps its page and browser running.
            if (frame.GetKind() == CMyBrowserFrame::kMain) {
                frame.ShowWindow(SW_HIDE);
            } else {
                frame.SendMessage(WM_CLOSE);  // the frame and this view are gone after it
            }
            break;
    }
}

void CMyBrowserView::ToggleMaximised() {
    CMyBrowserFrame& frame = *m_pFrame;
    // Minimised counts as a state to leave, so the command brings such a window back instead of
    // asking for it to be maximised.
    const bool restore = frame.IsIconic() || (frame.GetStyle() & WS_MAXIMIZE) != 0;
    frame.ShowWindow(restore ? SW_RESTORE : SW_SHOWMAXIMIZED);
    frame.SetForegroundWindow();
}

// Makes the system run its own move or size loop by pretending that the button went down on the
// frame's border or caption. The capture is released first, because the browser may hold the mouse
// and the loop would not get it. Posting lets the packet's handling return before the loop starts,
// which lasts until the button is released.
void CMyBrowserView::StartMouseMoveOrSize(int hitTest) {
    ::ReleaseCapture();
    m_pFrame->PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(hitTest), 0);
}

void CMyBrowserView::PlaceWindow(const PacketText& packet) {
    CMyBrowserFrame& frame = *m_pFrame;
    RECT window{};
    frame.GetWindowRect(&window);
    // CALL turns the command into a question: the window stays put, and the reply is the request
    // itself with the geometry filled in, so other fields the page sent come back with it.
    if (packet.GetNumber(u"CALL", 0) >= 1) {
        auto* answer = new PacketText(packet.GetText());
        answer->SetNumber(u"XX", window.left);
        answer->SetNumber(u"YY", window.top);
        answer->SetNumber(u"WW", window.right - window.left);
        answer->SetNumber(u"HH", window.bottom - window.top);
        answer->SetNumber(u"CYCAPTION", ::GetSystemMetrics(SM_CYCAPTION));
        answer->SetNumber(u"CXFRAME", ::GetSystemMetrics(SM_CXFRAME));
        answer->SetNumber(u"CYFRAME", ::GetSystemMetrics(SM_CYFRAME));
        answer->SetNumber(u"CXBORDER", ::GetSystemMetrics(SM_CXBORDER));
        answer->SetNumber(u"CYBORDER", ::GetSystemMetrics(SM_CYBORDER));
        EnqueuePacket(answer);
        return;
    }
    int x, y, width, height;
    // After a logout missing values do not keep the present geometry: on a work area ending at
    // 1920, 1040 an otherwise empty packet gives 400 by 600 at (1520, 440).
    if (packet.GetNumber(u"LOGOUT", 0) == 1) {
        RECT area{};
        GetWorkArea(&area);
        x = packet.GetNumber(u"XX", area.right - kLoggedOutWidth);
        y = packet.GetNumber(u"YY", area.bottom - kLoggedOutHeight);
        width = packet.GetNumber(u"WW", kLoggedOutWidth);
        height = packet.GetNumber(u"HH", kLoggedOutHeight);
    } else {
        // Here missing values keep what the window has: WW 500 alone changes the width and nothing
        // else.
        x = packet.GetNumber(u"XX", window.left);
        y = packet.GetNumber(u"YY", window.top);
        width = packet.GetNumber(u"WW", window.right - window.left);
        height = packet.GetNumber(u"HH", window.bottom - window.top);
    }
    frame.SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER);
}

void CMyBrowserView::OpenSideWindow(const PacketText& packet) {
    CMyBrowserFrame& frame = *m_pFrame;
    PacketText side(packet.GetText());
    // The loan covers the address of side for receivers that check PointerLoan::Covers. side lives
    // on this stack, so it has to be sent, not posted.
    const PointerLoan loan(&side);
    // A chat room arranges any side window beside itself, other kinds only one with TP 4.
    // Everything else goes to the controller as it came, with lParam 0.
    if (frame.GetKind() != CMyBrowserFrame::kChatRoom && side.GetNumber(u"TP", 0) != 4) {
        ::SendMessageW(ControllerWindow(), UWM_PACKET, reinterpret_cast<WPARAM>(&side), 0);
        return;
    }
    std::u16string title;
    frame.GetWindowText(title);
    side.SetValue(u"DLGTIT", title + u",s");

    RECT window{};
    frame.GetWindowRect(&window);
    // The side window gets the opener's size and starts one sizing frame inside its right edge.
    RECT beside{window.right - ::GetSystemMetrics(SM_CXFRAME), window.top, 0, 0};
    beside.right = beside.left + (window.right - window.left);
    beside.bottom = beside.top + (window.bottom - window.top);
    RECT area{};
    GetWorkArea(&area);
    // If the pair sticks out on the right, both move left together. With a work area ending at
    // 1920, a frame of 4 and an opener from 1200 to 1600, beside spans 1596 to 1996; the shift of
    // 76 gives 1520 to 1920, and the opener goes to 1124 to 1524.
    if (beside.right > area.right) {
        const int shift = beside.right - area.right;
        ::OffsetRect(&window, -shift, 0);
        ::OffsetRect(&beside, -shift, 0);
    }
    side.SetNumber(u"XX", beside.left);
    side.SetNumber(u"YY", beside.top);
    side.SetNumber(u"WW", beside.right - beside.left);
    side.SetNumber(u"HH", beside.bottom - beside.top);
    ::SendMessageW(ControllerWindow(), UWM_PACKET, reinterpret_cast<WPARAM>(&side),
                   reinterpret_cast<LPARAM>(frame.GetSafeHwnd()));
    // The opener moves only if it stays within the left edge: from left 50, a shift of 76 would
    // give -26 on a work area starting at 0, so it stays and the side window overlaps it further.
    if (window.left >= area.left) frame.MoveWindow(&window, TRUE);
    frame.FitView();
}

void CMyBrowserView::NotifyHostMoveOrResize() {
    // OnSize can run before the browser exists, when there is no host to tell.
    if (m_browser) m_browser->GetHost()->NotifyMoveOrResizeStarted();
}
