/*
 * Builds a chat window from a creation packet and then drives it by window messages and timers.
 * CreateFromPacket has to store the packet before it calls LoadFrame, because PreCreateWindow and
 * OnCreate read it while the window is being made. The start-up timers form a chain in which each
 * handler starts the next: ask for the browser, reload an empty page, then poll for a start-up
 * address. Sizing and moving share m_rcLast, the last known window rectangle, against which
 * NotifyAttachedChild measures a move.
 */
#include "windows/CMyBrowserFrame.h"

#include "app/ProgramState.h"
#include "app/UserMessages.h"
#include "app/UserProfile.h"
#include "browser/ClientApp.h"
#include "windows/ChatPages.h"
#include "windows/WorkArea.h"

namespace {

constexpr UINT kFrameResource = 128;
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 600;
constexpr int kMinTrackWidth = 1295;
constexpr int kMinTrackHeight = 760;
constexpr DWORD kFrameStyle =
    WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr UINT kFullRedraw = RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE;

// Follow during the drag only where the system reports moves while dragging (after 5).
bool FollowsWhileDragging() {
    // Version 5, or no program state at all, gives false, and version 6 gives true. The answer
    // gates OnMoving alone; OnMove notifies the attached child without asking.
    ProgramState* state = ProgramState::Current();
    return state != nullptr && state->GetWindowsMajorVersion() > 5;
}

// Turns edges into a corner and a size: left 100, top 50, right 500, bottom 650 gives 100, 50,
// 400, 600.
UserProfile::Placement PlaceOf(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

// The placeholder keeps m_pPacket non-null, so CreationPacket can dereference it even before
// CreateFromPacket has run.
CMyBrowserFrame::CMyBrowserFrame() : m_pPacket(std::make_unique<PacketText>(0)) {}

CMyBrowserFrame::~CMyBrowserFrame() = default;

BOOL CMyBrowserFrame::CreateFromPacket(const PacketText& packet) {
    m_pPacket = std::make_unique<PacketText>(packet.GetText());
    return LoadFrame(kFrameResource);
}

void CMyBrowserFrame::LoadUrl(const std::u16string& address) { m_wndView.LoadUrl(address); }

void CMyBrowserFrame::DeliverPacket(const PacketText& packet) {
    m_wndView.ExecuteScript(DeliveryScript(packet));
}

void CMyBrowserFrame::FitView() {
    RECT client{};
    GetClientRect(&client);
    m_wndView.MoveWindow(&client, TRUE);
}

void CMyBrowserFrame::SetOpacity(int percent) {
    // Clamped before the comparison, so 250 on an opaque window counts as 100 and changes nothing,
    // while 0 becomes 1.
    percent = percent < 1 ? 1 : (percent > 100 ? 100 : percent);
    if (percent == m_nOpacity) return;
    m_nOpacity = percent;
    if (percent == 100) {
        ModifyStyleEx(WS_EX_LAYERED, 0);
        // Dropping the layered style does not repaint the window, so frame, children and
        // background are invalidated explicitly.
        RedrawWindow(nullptr, nullptr, kFullRedraw);
        return;
    }
    // The style has to go on first: Windows accepts layer attributes only for a window that
    // already carries it.
    ModifyStyleEx(0, WS_EX_LAYERED);
    m_layered.ApplyOpacityPercent(m_hWnd, percent);
}

BOOL CMyBrowserFrame::PreCreateWindow(CREATESTRUCT& cs) {
    const PacketText& packet = *m_pPacket;
    // The kind is fixed before the window exists, so the handlers that test it already find it set
    // during creation.
    m_nKind = packet.GetNumber(u"TP", kPlain);
    if (packet.Contains(u"BORDERCOLOR")) {
        m_crBorder = static_cast<COLORREF>(packet.GetNumber(u"BORDERCOLOR", 0));
    }
    RECT area{};
    GetWorkArea(&area);
    UserProfile::Placement place;
    place.width = packet.GetNumber(u"WW", kDefaultWidth);
    place.height = packet.GetNumber(u"HH", kDefaultHeight);
    // Without XX and YY the window sits in the bottom-right corner of the work area: with right
    // 1920, bottom 1040 and the default size, that is x 1520, y 440.
    place.x = packet.GetNumber(u"XX", area.right - place.width);
    place.y = packet.GetNumber(u"YY", area.bottom - place.height);
    if (CWinApp* app = AfxGetApp()) {
        const UserProfile profile(*app);
        if (m_nKind == kChatRoom) {
            // For a chat room the packet's place is the fallback handed to the profile. The two
            // kinds below pass fixed defaults instead, so with an application object their XX, YY,
            // WW and HH have no effect.
            place = profile.WindowPlacement(UserProfile::PlacedWindow::ChatRoom, place);
        } else if (m_nKind == kTraderPage) {
            place = profile.WindowPlacement(UserProfile::PlacedWindow::TraderPage,
                                            UserProfile::kTraderPageDefault);
        } else if (m_nKind == kLive) {
            place =
                profile.WindowPlacement(UserProfile::PlacedWindow::Live, UserProfile::kLiveDefault);
        }
    }
    // A negative corner or a top below the work area discards the whole place, size included: x -8
    // with width 900 ends as the 400 by 600 window in the corner.
    if (place.x < 0 || place.y < 0 || place.y > area.bottom) {
        place = {area.right - kDefaultWidth, area.bottom - kDefaultHeight, kDefaultWidth,
                 kDefaultHeight};
    }
    cs.x = place.x;
    cs.y = place.y;
    cs.cx = place.width;
    cs.cy = place.height;
    cs.style = static_cast<LONG>(kFrameStyle);
    cs.dwExStyle = WS_EX_DLGMODALFRAME;
    return CFrameWnd::PreCreateWindow(cs);
}

LRESULT CMyBrowserFrame::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The offsets in the message are not used; FollowOpener reads the opener's rectangle afresh.
    if (message == UWM_FOLLOW_MOVE) FollowOpener();
    return CFrameWnd::DefWindowProc(message, wParam, lParam);
}

const MessageMap& CMyBrowserFrame::ClassMessageMap() {
    static const MessageMap map(
        &CFrameWnd::ClassMessageMap,
        {
            MapMessage<WM_CREATE, &CMyBrowserFrame::OnCreate>(),
            MapMessage<WM_GETMINMAXINFO, &CMyBrowserFrame::OnGetMinMaxInfo>(),
            MapMessage<WM_TIMER, &CMyBrowserFrame::OnTimer>(),
            MapMessage<WM_SIZE, &CMyBrowserFrame::OnSize>(),
            MapMessage<WM_CLOSE, &CMyBrowserFrame::OnClose>(),
            MapMessage<WM_MOVE, &CMyBrowserFrame::OnMove>(),
            MapMessage<WM_MOVING, &CMyBrowserFrame::OnMoving>(),
            MapMessage<WM_ERASEBKGND, &CMyBrowserFrame::OnEraseBkgnd>(),
            MapMessage<WM_NCACTIVATE, &CMyBrowserFrame::OnNcActivate>(),
            MapMessage<WM_NCPAINT, &CMyBrowserFrame::OnNcPaint>(),
        });
    return map;
}

const MessageMap& CMyBrowserFrame::GetMessageMap() const { return ClassMessageMap(); }

int CMyBrowserFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    if (!m_wndView.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 0, 0},
                          this, AFX_IDW_PANE_FIRST)) {
        return -1;
    }
    // The view's command handling dereferences m_pFrame without a test, so it is set before the
    // timer below can bring a browser and its packets.
    m_wndView.m_pFrame = this;
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    SetWindowText(m_pPacket->GetValue(u"DLGTIT").c_str());
    ::SendMessageW(ControllerWindow(), UWM_ADD_WINDOW, reinterpret_cast<WPARAM>(m_hWnd), 0);
    // Asking from a timer lets OnCreate return first; the registration above was sent, so the
    // controller has already handled it.
    SetTimer(kBrowserTimer, kBrowserDelayMs);
    return 0;
}

void CMyBrowserFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    if (m_nKind == kTraderPage) {
        // Each limit falls back by itself: a packet with LMIW 900 alone gives a minimum of 900 by
        // 760.
        lpMMI->ptMinTrackSize.x = m_pPacket->GetNumber(u"LMIW", kMinTrackWidth);
        lpMMI->ptMinTrackSize.y = m_pPacket->GetNumber(u"LMIH", kMinTrackHeight);
    }
    CWnd::OnGetMinMaxInfo(lpMMI);
}

void CMyBrowserFrame::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
        case kBrowserTimer:
            StartBrowser();
            break;
        case kEmptyPageTimer:
            ReloadEmptyPage();
            break;
        case kStartupAddressTimer:
            HandOverStartupAddress();
            break;
    }
    CWnd::OnTimer(nIDEvent);
}

void CMyBrowserFrame::OnSize(UINT nType, int cx, int cy) {
    CFrameWnd::OnSize(nType, cx, cy);
    // A minimised window reports a parked position, which would spoil both m_rcLast and the
    // region.
    if (nType == SIZE_MINIMIZED) return;
    GetWindowRect(&m_rcLast);
    // With a sizing frame of 4 and neither XGAP nor YGAP given, gx and gy are 5, and a 400 by 600
    // window shows only (5, 5) to (395, 595).
    const int gx = ::GetSystemMetrics(SM_CXFRAME) + m_pPacket->GetNumber(u"XGAP", 1);
    const int gy = ::GetSystemMetrics(SM_CYFRAME) + m_pPacket->GetNumber(u"YGAP", 1);
    // The region is in window coordinates, so only the size matters. Once SetWindowRgn succeeds
    // the system owns the region, which must not be deleted here.
    const int width = m_rcLast.right - m_rcLast.left;
    const int height = m_rcLast.bottom - m_rcLast.top;
    // The top inset is gx like the sides; only the bottom uses gy.
    SetWindowRgn(::CreateRectRgn(gx, gx, width - gx, height - gy), TRUE);
}

void CMyBrowserFrame::OnClose() {
    ModifyStyleEx(WS_EX_LAYERED, 0);
    RedrawWindow(nullptr, nullptr, kFullRedraw);
    if (m_hAttachedChild != nullptr && ::IsWindow(m_hAttachedChild)) {
        ::PostMessageW(m_hAttachedChild, WM_CLOSE, 0, 0);
    }
    // The rectangle must be read before CFrameWnd::OnClose destroys the window. The notice below
    // is posted, so the window may already be gone when it arrives.
    SaveGeometry();
    ::PostMessageW(ControllerWindow(), UWM_REMOVE_WINDOW, reinterpret_cast<WPARAM>(m_hWnd), 0);
    CFrameWnd::OnClose();
}

void CMyBrowserFrame::OnMove(int x, int y) {
    CWnd::OnMove(x, y);
    NotifyHostMoveOrResize();
    NotifyAttachedChild();
}

void CMyBrowserFrame::OnMoving(UINT fwSide, LPRECT pRect) {
    CWnd::OnMoving(fwSide, pRect);
    NotifyHostMoveOrResize();
    if (FollowsWhileDragging()) NotifyAttachedChild();
}

BOOL CMyBrowserFrame::OnEraseBkgnd(HDC) { return FALSE; }

BOOL CMyBrowserFrame::OnNcActivate(BOOL bActive) {
    // For the trading-program page the default handling is skipped, since it would draw the
    // standard frame over the band. TRUE lets the activation change go ahead.
    if (m_nKind != kTraderPage) return CWnd::OnNcActivate(bActive);
    PaintBorderBand();
    return TRUE;
}

void CMyBrowserFrame::OnNcPaint() {
    // The default painting comes first so that the band ends up on top of it.
    CWnd::OnNcPaint();
    if (m_nKind == kTraderPage) PaintBorderBand();
}

void CMyBrowserFrame::StartBrowser() {
    // Window timers repeat until killed; this one must fire once, or each tick would ask for
    // another browser.
    KillTimer(kBrowserTimer);
    const std::u16string address =
        ChatPageAddress(m_pPacket->GetValue(u"URL", ChatServiceBaseAddress()));
    // A client rectangle starts at 0, 0, so right and bottom are also its width and height.
    RECT view{};
    m_wndView.GetClientRect(&view);
    ClientApp::CreateBrowser(m_wndView.GetSafeHwnd(), address, view.left, view.top, view.right,
                             view.bottom);
    SetTimer(kEmptyPageTimer, kEmptyPageDelayMs);
}

void CMyBrowserFrame::ReloadEmptyPage() {
    KillTimer(kEmptyPageTimer);
    CefRefPtr<CefBrowser> browser = m_wndView.Browser();
    // With no browser yet, or with a document present, nothing is reloaded, but the chain still
    // goes on to the last timer.
    if (browser && !browser->HasDocument()) browser->ReloadIgnoreCache();
    SetTimer(kStartupAddressTimer, kStartupAddressMs);
}

void CMyBrowserFrame::HandOverStartupAddress() {
    ProgramState* state = ProgramState::Current();
    // A window without its browser yet cannot hand the address on; a later tick will.
    if (state == nullptr || !m_wndView.Browser()) return;
    // A reference to the program's shared packet, not a copy, so the removal below is seen by the
    // other frames polling it, and the address is not handed over again on the next tick.
    PacketText& command = state->CommandPacket();
    const std::u16string address = command.GetValue(u"URI");
    if (address.empty()) return;
    PacketText startup(9000);
    startup.SetNumber(u"CMD", 51);
    startup.SetValue(u"URI", address);
    m_wndView.ExecuteScript(DeliveryScript(startup));
    command.RemoveValue(u"URI");
}

void CMyBrowserFrame::FollowOpener() {
    if (!m_bFollow || m_hOpener == nullptr || !::IsWindow(m_hOpener)) return;
    RECT opener{};
    ::GetWindowRect(m_hOpener, &opener);
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    RECT window{};
    GetWindowRect(&window);
    // Overlapping by one sizing frame narrows the gap that the edges cut off in OnSize would leave
    // between two such windows.
    const int left = opener.right - ::GetSystemMetrics(SM_CXFRAME);
    const int top = opener.top;
    // The bottom-right corner after the move: a window from 500 to 900 going to left 896 would end
    // at 1296. If that corner is off the desktop, the window stays where it is.
    const POINT corner{window.right + left - window.left, window.bottom + top - window.top};
    if (::PtInRect(&desktop, corner)) {
        SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void CMyBrowserFrame::NotifyAttachedChild() {
    RECT current{};
    GetWindowRect(&current);
    // The offsets are old minus new, so a move 10 to the right sends -10. m_rcLast is refreshed
    // even without a child, so a child attached later starts from the current place.
    if (m_hAttachedChild != nullptr) {
        ::PostMessageW(m_hAttachedChild, UWM_FOLLOW_MOVE,
                       static_cast<WPARAM>(m_rcLast.left - current.left),
                       static_cast<LPARAM>(m_rcLast.top - current.top));
    }
    m_rcLast = current;
}

void CMyBrowserFrame::NotifyHostMoveOrResize() {
    // The engine uses this to dismiss page popups, such as an open select list, that would
    // otherwise stay at the old place.
    if (CefRefPtr<CefBrowser> browser = m_wndView.Browser()) {
        browser->GetHost()->NotifyMoveOrResizeStarted();
    }
}

void CMyBrowserFrame::SaveGeometry() {
    if (IsIconic() || (m_nKind != kChatRoom && m_nKind != kTraderPage)) return;
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return;
    RECT window{};
    GetWindowRect(&window);
    UserProfile(*app).SaveWindowPlacement(m_nKind == kChatRoom
                                              ? UserProfile::PlacedWindow::ChatRoom
                                              : UserProfile::PlacedWindow::TraderPage,
                                          PlaceOf(window));
}

void CMyBrowserFrame::PaintBorderBand() {
    CWindowDC dc(this);
    RECT whole{};
    // A window DC has its origin at the window's corner, so the screen rectangle is shifted to 0,
    // 0. For 1300 by 800 and a frame of 4, the part left out is (4, 4) to (1296, 796).
    GetWindowRect(&whole);
    ::OffsetRect(&whole, -whole.left, -whole.top);
    RECT inside = whole;
    ::InflateRect(&inside, -::GetSystemMetrics(SM_CXFRAME), -::GetSystemMetrics(SM_CYFRAME));
    // Only the sizing frame's band takes the colour; the view covers the rest.
    dc.ExcludeClipRect(&inside);
    dc.FillSolidRect(&whole, m_crBorder);
}
