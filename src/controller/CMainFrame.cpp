/*
 * Runs the main window, a small popup that owns the tray icon, the service session and the list of
 * chat windows, and passes packets between them. Creation only starts a timer; its tick opens the
 * main chat page and the session, and further timers watch the session and check the trading
 * programs. ExecutePacket carries out a packet's command first and then, by its route, copies the
 * packet to the chat windows or sends it to the service. Chat windows enter and leave the list by
 * UWM_ADD_WINDOW and UWM_REMOVE_WINDOW.
 */
#include "controller/CMainFrame.h"

#include "app/AppHelpers.h"
#include "app/PointerLoan.h"
#include "app/ProgramState.h"
#include "app/UserProfile.h"
#include "app/ZintraConfig.h"
#include "controller/AutoStart.h"
#include "controller/RunOrUpdate.h"
#include "controller/TraderAccounts.h"
#include "controller/TradingProgramLink.h"
#include "net/CVamoroSocket.h"
#include "net/GetMachineId.h"
#include "notify/CNotiWnd.h"
#include "notify/TrayMenu.h"
#include "windows/CMyBrowser.h"
#include "windows/CMyBrowserFrame.h"
#include "windows/CMyBrowserView.h"
#include "windows/WorkArea.h"

namespace {

constexpr int kSize = 100;

constexpr int kCommandPacket = 9000;
constexpr int kMemberData = 1;
constexpr int kAlert = 2005;
constexpr int kKeepAlive = 16;

// Values of UWM_PACKET's lParam: 0 only carries the packet out, 1 also copies it to the chat
// windows, 2 also sends it to the service. Any other value, a sender's window handle, is neither
// copied nor sent on.
constexpr LPARAM kRouteExecute = 0;
constexpr LPARAM kRouteFromService = 1;
constexpr LPARAM kRouteToService = 2;

constexpr const char16_t* kAutoStartValue = u"LUMENO";
// Must stay the same key that SetAutoStart writes to, or ReadAutoStartState would look for the
// value in another place than SaveAlarmSettings put it.
constexpr const char16_t* kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Hands `packet` to the window's page through its view's queue, which owns it from then on.
void Enqueue(CMyBrowserFrame& window, std::unique_ptr<PacketText> packet) {
    window.GetView().EnqueuePacket(packet.release());
}

// Shows a window that is hidden, else restores a minimised one, else brings it forward.
void BringForward(CWnd& window) {
    if (!window.IsWindowVisible()) {
        window.ShowWindow(SW_SHOW);
    } else if (window.IsIconic()) {
        window.ShowWindow(SW_RESTORE);
    } else {
        window.SetForegroundWindow();
    }
}

// The handle is tested and not the pointer: a chat window deletes its object along with its
// window, so entry.window may be followed only after this has returned true.
bool HasWindow(const CMainFrame::ChatWindowEntry& entry) { return ::IsWindow(entry.hWnd); }

}  // namespace

// The alarm settings are loaded from the user's profile before the window exists, so the other
// methods can follow m_pAlarmSettings without a null test.
CMainFrame::CMainFrame()
    : m_pAlarmSettings(std::make_unique<PacketText>(UserProfile(*AfxGetApp()).AlarmSettings())) {}

CMainFrame::~CMainFrame() = default;

// Makes a new ZintraConfig at each call and keeps none; a method that needs several values holds
// on to one, as GetMainChatWindow does.
ZintraConfig CMainFrame::Config() const {
    return ZintraConfig(ProgramState::Current()->ConfigurationPath());
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view is offered each command first; only what it leaves unhandled reaches the frame's
    // map, where the tray menu's commands are.
    if (m_wndView.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    cs.cx = kSize;
    cs.cy = kSize;
    // Centres the window: a desktop of 1920 by 1080 gives x = (1920 - 100) / 2 = 910 and y = 490.
    cs.x = (desktop.right - kSize) / 2;
    cs.y = (desktop.bottom - kSize) / 2;
    cs.style = static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    // WS_EX_TOOLWINDOW keeps this window off the taskbar and out of the Alt+Tab list.
    cs.dwExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_WINDOWEDGE;
    cs.lpszName = u"LumenoNet";

    // The class library asks twice: first for a class to derive its icon class from, then
    // for the creation itself with that icon class, which is copied under our own name.
    if (m_bFirstRegistration) {
        // The flag is cleared at once, so the next call takes the other branch; the two branches
        // rely on being reached in this order.
        cs.lpszClass = AfxRegisterWndClass(0);
        m_bFirstRegistration = false;
    } else {
        WNDCLASSW iconClass{};
        if (!::GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &iconClass)) return FALSE;
        // Only the name is changed, so the copy keeps the icon, styles and window procedure of the
        // class just read.
        iconClass.lpszClassName = kClassName;
        if (!AfxRegisterClass(&iconClass)) return FALSE;
        cs.lpszClass = kClassName;
    }
    return TRUE;
}

const MessageMap& CMainFrame::ClassMessageMap() {
    // Built once, at the first call, and chained to CFrameWnd's map for messages with no entry
    // here. Apart from the tray message, the UWM_ messages are not listed: DefWindowProc takes
    // them.
    static const MessageMap map(&CFrameWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_CREATE, &CMainFrame::OnCreate>(),
                                    MapMessage<WM_SETFOCUS, &CMainFrame::OnSetFocus>(),
                                    MapMessage<WM_TIMER, &CMainFrame::OnTimer>(),
                                    MapMessage<WM_CLOSE, &CMainFrame::OnClose>(),
                                    MapMessage<UWM_TRAY_NOTIFY, &CMainFrame::OnTrayNotify>(),
                                    MapCommand<kExitCommand, &CMainFrame::OnExit>(),
                                    MapCommand<kHideCommand, &CMainFrame::OnHideMain>(),
                                    MapCommandRange<kFirstTraderCommand, kLastTraderCommand,
                                                    &CMainFrame::OnTraderCommand>(),
                                    MapCommand<kRefreshCommand, &CMainFrame::OnRefreshMain>(),
                                    MapMessage<WM_COPYDATA, &CMainFrame::OnCopyData>(),
                                });
    return map;
}

const MessageMap& CMainFrame::GetMessageMap() const { return ClassMessageMap(); }

// ---- Creation and closing --------------------------------------------------------------

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // Returning -1 from WM_CREATE makes Windows destroy the window, so each failed step that
    // returns it ends the creation.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    if (!m_wndView.Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, RECT{0, 0, 0, 0}, this,
                          AFX_IDW_PANE_FIRST, nullptr)) {
        return -1;
    }
    // Read before the tray icon is added, which needs it; GetMainChatWindow later gives the main
    // chat window the same title.
    m_strTitleText = Config().Title();
    if (!m_trayIcon.AddIcon(this, UWM_TRAY_NOTIFY, m_strTitleText, nullptr)) return -1;
    m_trayIcon.SetIconImage();
    SetWindowText(m_strTitleText.c_str());

    // The rectangle ends at the desktop's origin, so the window, though created visible, lies off
    // the primary screen until it is hidden below.
    m_tipWnd.Create(CWnd::GetDesktopWindow(), WS_CHILD | WS_VISIBLE, RECT{-45, -15, 0, 0});
    m_tipWnd.SetMargin(10);
    m_tipWnd.SetBkColor(RGB(240, 240, 240));
    m_tipWnd.ShowWindow(SW_HIDE);

    // The connection is left to a timer tick, which can arrive only once messages are being
    // pumped, so creation is finished by then.
    SetTimer(kConnectTimer, 1000);
    return 0;
}

void CMainFrame::OnSetFocus(CWnd*) { m_wndView.SetFocus(); }

void CMainFrame::OnClose() {
    // Removed while the window still exists: an icon whose window has gone stays in the tray until
    // the mouse passes over it.
    m_trayIcon.RemoveIcon();
    CFrameWnd::OnClose();
}

// ---- Timers ----------------------------------------------------------------------------

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    // Timers repeat until they are killed, so work meant to run once must kill its own. The
    // connect and alarm-settings handlers do so themselves; the trader check is killed here,
    // before CheckTradingPrograms sets its next interval.
    switch (nIDEvent) {
        case kConnectTimer:
            StartConnection();
            break;
        case kWatchdogTimer:
            WatchSession();
            break;
        case kVersionCheckTimer:
            CheckMainPageVersion();
            break;
        case kTraderCheckTimer:
            KillTimer(kTraderCheckTimer);
            CheckTradingPrograms();
            break;
        case kAlarmSettingsTimer:
            HandAlarmSettingsToMainPage();
            break;
        case kEndTradersTimer:
            EndTradingPrograms();
            break;
        default:
            break;
    }
    CFrameWnd::OnTimer(nIDEvent);
}

// Runs on the first tick after creation and again each time WatchSession finds the session gone.
// The machine identity is stored before the page and the session are made.
void CMainFrame::StartConnection() {
    KillTimer(kConnectTimer);
    ProgramState::Current()->SetMachineIdentity(GetMachineId());
    GetMainChatWindow();
    // One session at a time: the old one goes before the new one connects.
    m_pSocket.reset();
    // Assigning over a live pointer would build the new socket before destroying the old one; the
    // reset above turns that order round.
    m_pSocket = std::make_unique<CVamoroSocket>();
    m_pSocket->ConnectToService();
    // SetTimer with an identifier already in use replaces that timer, so reconnecting restarts the
    // intervals instead of adding timers. It also makes the version check run once more after
    // every reconnection.
    SetTimer(kWatchdogTimer, 10000);
    SetTimer(kVersionCheckTimer, 15000);
}

// The watchdog and the connect timer take turns: a lost session stops this one and starts the
// other, and StartConnection sets this one again. While the service is down, an attempt therefore
// comes about every 10 + 1 = 11 seconds, plus the time the attempt itself takes.
void CMainFrame::WatchSession() {
    if (m_pSocket != nullptr && m_pSocket->IsConnected()) {
        PacketText keepAlive(kKeepAlive);
        m_pSocket->SendPacket(keepAlive);
        return;
    }
    KillTimer(kWatchdogTimer);
    SetTimer(kConnectTimer, 1000);
}

void CMainFrame::CheckMainPageVersion() {
    CMyBrowserFrame* main = GetMainChatWindow();
    // Until the window is seen visible at a tick the check waits for the next one.
    if (main == nullptr || !main->IsWindowVisible()) return;
    main->GetView().ExecuteScript(u"JSVerCheck('1.5')");
    // Killed only after the script was handed over, so every earlier return leaves the timer
    // running and the next tick, 15 seconds on, tries again.
    KillTimer(kVersionCheckTimer);
}

void CMainFrame::HandAlarmSettingsToMainPage() {
    KillTimer(kAlarmSettingsTimer);
    // A copy, because Enqueue gives the packet away while m_pAlarmSettings must stay for
    // RaiseAlarm. It goes out as command 30, the same command by which SaveAlarmSettings receives
    // settings.
    auto settings = std::make_unique<PacketText>(m_pAlarmSettings->GetText());
    settings->SetNumber(u"GBN", kCommandPacket);
    settings->SetNumber(u"CMD", 30);
    settings->CopyStartup(*m_pAlarmSettings);
    if (CMyBrowserFrame* main = GetMainChatWindow()) Enqueue(*main, std::move(settings));
}

void CMainFrame::EndTradingPrograms() {
    // One process per tick, until none is left.
    if (!KillProcessByName(Config().TraderExeFile())) KillTimer(kEndTradersTimer);
}

// ---- Chat windows ----------------------------------------------------------------------

CMyBrowserFrame* CMainFrame::GetMainChatWindow() {
    // Looks for a live main window first and makes one only if there is none, so callers get null
    // only when creation fails.
    for (const ChatWindowEntry& entry : m_windows) {
        if (HasWindow(entry) && entry.window->GetKind() == CMyBrowserFrame::kMain)
            return entry.window;
    }
    const ZintraConfig config = Config();
    // The configuration is put into packet form so that the main window is made by the same path
    // as the chat windows of command 20.
    PacketText packet(0);
    packet.AddValue(u"DLGTIT", m_strTitleText);
    packet.AddValue(u"URL", config.MainChatUrl());
    packet.AddNumber(u"WW", config.MainChatWidth());
    packet.AddNumber(u"HH", config.MainChatHeight());
    packet.AddNumber(u"TP", CMyBrowserFrame::kMain);
    // The new window is not listed here; UWM_ADD_WINDOW does that, and the search above finds it
    // from then on.
    CMyBrowserFrame* main = CreateChatWindow(packet);
    if (main != nullptr) main->ShowWindow(SW_SHOW);
    return main;
}

CMyBrowserFrame* CMainFrame::CreateChatWindow(const PacketText& packet) {
    auto* window = new CMyBrowserFrame;
    // A window that cannot be made has deleted itself.
    if (!window->CreateFromPacket(packet)) return nullptr;
    window->SetMenu(nullptr);
    window->UpdateWindow();
    return window;
}

// The leading :: picks the free function; without it the name would mean this method, which would
// call itself without end.
void CMainFrame::GetWorkArea(LPRECT rect) const { ::GetWorkArea(rect); }

// ---- Tray ------------------------------------------------------------------------------

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM lParam) {
    // A double-click sends WM_LBUTTONDOWN before WM_LBUTTONDBLCLK, so it calls
    // BringUpMainChatWindow twice: a hidden window is shown by the first call and brought to the
    // front by the second.
    switch (LOWORD(lParam)) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            BringUpMainChatWindow();
            break;
        case WM_RBUTTONUP:
            ShowTrayMenu();
            break;
        default:
            break;
    }
    return 1;
}

void CMainFrame::BringUpMainChatWindow() {
    if (CMyBrowserFrame* main = GetMainChatWindow()) BringForward(*main);
}

std::u16string CMainFrame::TraderExecutable() const {
    return TradingProgramLink(Config(), GetExeFolder()).Executable();
}

void CMainFrame::ShowTrayMenu() {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    std::vector<TrayMenu::Account> accounts;
    // Accounts are offered only when the member has some and the trading program's file is there;
    // otherwise the menu gets an empty list.
    if (!m_traders.empty() && FileExists(TraderExecutable())) {
        for (const _SECHANDLE& trader : m_traders) accounts.push_back({trader.nSec, trader.nNth});
    }
    TrayMenu::Show(GetSafeHwnd(), cursor, accounts);
}

void CMainFrame::OnExit() {
    const std::u16string question = m_strTitleText + u" 을 종료하시겠습니까?";
    // WM_CLOSE is posted, so this command finishes before OnClose takes the icon away and closes
    // the window.
    if (MessageBox(question.c_str(), nullptr, MB_YESNO) == IDYES) PostMessage(WM_CLOSE);
}

void CMainFrame::OnHideMain() {
    if (CMyBrowserFrame* main = GetMainChatWindow()) main->ShowWindow(SW_HIDE);
}

void CMainFrame::OnRefreshMain() {
    CMyBrowserFrame* main = GetMainChatWindow();
    if (main == nullptr) return;
    BringForward(*main);
    main->GetView().ReloadPage();
}

void CMainFrame::OnTraderCommand(UINT nID) {
    // The command number carries the account: the last digit is its number and the rest its broker
    // code. kFirstTraderCommand + 123 means broker 12, number 3, so this form has room only for
    // numbers 0 to 9.
    const unsigned key = nID - kFirstTraderCommand;
    const int index = FindTraderInstance(static_cast<int>(key / 10), static_cast<int>(key % 10));
    if (index >= 0) {
        const HWND trader = m_traders[static_cast<std::size_t>(index)].hWnd;
        if (trader != nullptr && ::IsWindow(trader)) {
            TradingProgramLink::SendToInstance(trader, UWM_TRADER_COMMAND, 2,
                                               reinterpret_cast<LPARAM>(GetSafeHwnd()));
        }
        // Selected even when the account has no live window, so that the check below works with
        // the user's choice. An account not in the list leaves the selection as it was.
        m_nSelectedTrader = index;
    }
    CheckTradingPrograms();
}

// ---- Other instances -------------------------------------------------------------------

BOOL CMainFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
    // Only data marked COPYDATA_PACKET is read as a packet. The bytes are lent by Windows until
    // this call returns, so the packet is a local.
    if (pCopyDataStruct != nullptr && pCopyDataStruct->dwData == COPYDATA_PACKET) {
        const PacketText packet(static_cast<const char*>(pCopyDataStruct->lpData),
                                pCopyDataStruct->cbData);
        if (packet.GetNumber(u"GBN", 0) == kAlert) {
            // Another program's alert is shown whatever the user's alarm setting.
            ShowNotificationPopup(packet, &CWnd::wndTop);
        } else if (CMyBrowserFrame* main = GetMainChatWindow()) {
            // Goes to the main chat window alone, without passing through ExecutePacket:
            // RunCommand is not called and the other chat windows get no copy.
            main->DeliverPacket(packet);
        }
    }
    return CFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
}

// ---- The dispatcher --------------------------------------------------------------------

LRESULT CMainFrame::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Cases that return end the message here; UWM_TRADER_HANDLE breaks out instead and so also
    // goes through the base class.
    switch (message) {
        case UWM_TRADER_HANDLE:
            RecordTraderHandle(wParam, reinterpret_cast<HWND>(lParam));
            break;
        case UWM_ADD_WINDOW:
            return AddChatWindow(reinterpret_cast<HWND>(wParam));
        case UWM_REMOVE_WINDOW:
            return RemoveChatWindow(reinterpret_cast<HWND>(wParam));
        case UWM_SHOW_MAIN:
            return ShowMain();
        case UWM_PACKET:
            // A packet is a pointer into this process: only one its sender lends is
            // followed, never one sent or posted from another thread or process.
            if (!PointerLoan::Covers(wParam)) return 0;
            return ExecutePacket(reinterpret_cast<PacketText*>(wParam), lParam);
        default:
            break;
    }
    return CFrameWnd::DefWindowProc(message, wParam, lParam);
}

void CMainFrame::RecordTraderHandle(WPARAM key, HWND window) {
    // The key must equal the account's _SECHANDLE::Key. A report for an account no longer in the
    // list changes nothing.
    for (_SECHANDLE& trader : m_traders) {
        if (static_cast<WPARAM>(trader.Key()) == key) trader.hWnd = window;
    }
}

LRESULT CMainFrame::AddChatWindow(HWND window) {
    // A handle already listed is not added again, so FanOut gives each window one copy of a
    // packet.
    for (const ChatWindowEntry& entry : m_windows) {
        if (entry.hWnd == window) return 0;
    }
    // Only this thread's own chat windows can register: the list holds their objects.
    if (auto* frame = dynamic_cast<CMyBrowserFrame*>(CWnd::FromHandlePermanent(window))) {
        // Reached only for a handle with a permanent object in this thread's map: for others
        // FromHandlePermanent gives null, and dynamic_cast passes null on.
        m_windows.push_back({frame, window});
    }
    return 0;
}

LRESULT CMainFrame::RemoveChatWindow(HWND window) {
    WaitForSingleObject(m_windowListLock.m_hObject, INFINITE);
    for (std::size_t i = m_windows.size(); i-- > 0;) {
        // A copy, since the erase below ends the life of the list's element while entry.window is
        // still needed.
        const ChatWindowEntry entry = m_windows[i];
        if (!HasWindow(entry)) {
            // Each removal also sweeps out entries whose windows have already gone, whichever
            // window was asked for.
            m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (entry.hWnd == window) {
            // Erased before the window is destroyed, so the list no longer names it while its
            // destruction runs.
            m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
            // A chat window deletes its own object once its window is destroyed.
            entry.window->DestroyWindow();
        }
    }
    m_windowListLock.Unlock();
    return 0;
}

LRESULT CMainFrame::ShowMain() {
    CMyBrowserFrame* main = GetMainChatWindow();
    if (main == nullptr) return 0;
    if (!main->IsWindowVisible()) main->ShowWindow(SW_SHOW);
    // Unlike BringForward, this also asks for the foreground right after showing a hidden window.
    main->SetForegroundWindow();
    return 0;
}

// The packet stays the sender's: nothing here deletes or keeps it. Commands and member data are
// handled whatever the route, before the packet is passed on.
LRESULT CMainFrame::ExecutePacket(PacketText* packet, LPARAM route) {
    if (packet == nullptr) return 0;
    const int kind = packet->GetNumber(u"GBN", 0);
    if (kind == kCommandPacket) RunCommand(packet->GetNumber(u"CMD", 0), *packet, route);
    if (kind == kMemberData) TakeMemberData(*packet);
    if (route == kRouteFromService) {
        // The alarm comes before the fan-out because RaiseAlarm fills in missing fields that the
        // copies must carry.
        if (kind == kAlert) RaiseAlarm(*packet);
        FanOut(*packet);
    } else if (route == kRouteToService && m_pSocket != nullptr) {
        // A record for the service before the first session exists is dropped.
        m_pSocket->SendPacket(*packet);
    }
    return 0;
}

void CMainFrame::RunCommand(int command, PacketText& packet, LPARAM route) {
    switch (command) {
        case 6:
            RunOrUpdate(packet);
            break;
        case 20:
            OpenChatWindow(packet, route);
            break;
        case 22:
            OpenPopupBrowser(packet);
            break;
        case 25:
            CloseChatRooms();
            break;
        case 26:
            m_trayIcon.ShowBalloon(packet.GetValue(u"MSG"));
            break;
        case 30:
            SaveAlarmSettings(packet);
            break;
        case 41:
            // Sends the same value 2 as the tray menu does and, when the packet names an account,
            // records it as selected before the check uses the selection.
            SendTraderCommand(packet, 2, true);
            CheckTradingPrograms();
            break;
        case 42:
            SendTraderCommand(packet, 1, false);
            break;
        case 43:
            SendTraderCommand(packet, 3, false);
            // With FORCE, EndTradingPrograms first runs three seconds after the message and then
            // ends one process every three seconds; without it the programs only get the message.
            if (packet.Contains(u"FORCE")) SetTimer(kEndTradersTimer, 3000);
            break;
        case 45:
            SendToTraderPages(packet);
            break;
        case 46:
            // The account list is emptied at once, so later trader commands find no one to
            // address, while the processes are ended one per second.
            m_traders.clear();
            SetTimer(kEndTradersTimer, 1000);
            break;
        case 51:
            ShowMainWithAddress(packet);
            break;
        // An unknown command does nothing here, but ExecutePacket still passes the packet on by
        // its route.
        default:
            break;
    }
}

CMyBrowserFrame* CMainFrame::FindChatWindowByTitle(const PacketText& packet) const {
    // For command 20 the title is a window's identity: it must match exactly, and the first live
    // window in the list wins.
    const std::u16string title = packet.GetValue(u"DLGTIT");
    for (const ChatWindowEntry& entry : m_windows) {
        if (!HasWindow(entry)) continue;
        std::u16string text;
        entry.window->GetWindowText(text);
        if (text == title) return entry.window;
    }
    return nullptr;
}

CMyBrowserFrame* CMainFrame::RegisteredChatWindow(HWND window) const {
    // A handle taken from a packet's route is turned into an object only by this search, so one
    // that is not a listed, live chat window gives null.
    for (const ChatWindowEntry& entry : m_windows) {
        if (entry.hWnd == window && HasWindow(entry)) return entry.window;
    }
    return nullptr;
}

void CMainFrame::OpenChatWindow(const PacketText& packet, LPARAM route) {
    CMyBrowserFrame* window = FindChatWindowByTitle(packet);
    if (window != nullptr) {
        const int kind = window->GetKind();
        // Reusing a window depends on its kind: a following plain or side window takes the
        // packet's place and address, a trader page is reloaded, and the others are only brought
        // forward.
        if ((kind == CMyBrowserFrame::kPlain || kind == CMyBrowserFrame::kSide) &&
            window->m_bFollow) {
            MoveFollowingWindow(*window, packet);
        } else if (kind == CMyBrowserFrame::kTraderPage) {
            window->GetView().ReloadPage();
        }
    } else {
        window = CreateChatWindow(packet);
        // Only a new window is attached; one found by its title keeps the opener it had.
        if (window != nullptr) AttachToSender(*window, route);
    }
    if (window == nullptr) return;
    if (window->IsIconic()) {
        window->ShowWindow(SW_RESTORE);
    } else if (!window->IsWindowVisible()) {
        window->ShowWindow(SW_SHOW);
    }
    window->SetForegroundWindow();
}

void CMainFrame::MoveFollowingWindow(CMyBrowserFrame& window, const PacketText& packet) {
    RECT current{};
    window.GetWindowRect(&current);
    RECT moved{};
    // A field missing from the packet keeps its present value. For a window at left 100 and 400
    // wide, XX = 300 alone gives left 300 and right 300 + 400 = 700.
    moved.left = packet.GetNumber(u"XX", current.left);
    moved.top = packet.GetNumber(u"YY", current.top);
    moved.right = moved.left + packet.GetNumber(u"WW", current.right - moved.left);
    moved.bottom = moved.top + packet.GetNumber(u"HH", current.bottom - moved.top);
    // The address is loaded even when the move below is turned down.
    window.LoadUrl(packet.GetValue(u"URL"));
    RECT area{};
    GetWorkArea(&area);
    ::InflateRect(&area, 5, 5);
    // The lower right corner decides. A work area ending at 1920 by 1040 grows to 1925 by 1045,
    // and PtInRect leaves out the right and bottom edges, so a corner at x = 1924 passes and one
    // at 1925 leaves the window where it is.
    if (::PtInRect(&area, POINT{moved.right, moved.bottom})) window.MoveWindow(&moved, TRUE);
}

void CMainFrame::AttachToSender(CMyBrowserFrame& window, LPARAM route) {
    if (route == kRouteExecute || route == kRouteFromService || route == kRouteToService) return;
    // Any other route is the handle of the window whose page sent the packet.
    const HWND sender = reinterpret_cast<HWND>(route);
    // The sender may have closed since it sent the packet; the new window then stays unattached.
    if (!::IsWindow(sender)) return;
    window.m_hOpener = sender;
    window.m_bFollow = TRUE;
    // The link back is made only if the opener is a listed chat window. It holds one handle, so a
    // later child takes an earlier one's place.
    CMyBrowserFrame* opener = RegisteredChatWindow(sender);
    if (opener != nullptr && ::IsWindow(window.GetSafeHwnd())) {
        opener->m_hAttachedChild = window.GetSafeHwnd();
    }
}

void CMainFrame::CloseChatRooms() {
    // WM_CLOSE is posted so that the windows close after this loop: a removal while it runs would
    // change m_windows under its iterator.
    for (const ChatWindowEntry& entry : m_windows) {
        if (HasWindow(entry) && entry.window->GetKind() == CMyBrowserFrame::kChatRoom) {
            ::PostMessageW(entry.hWnd, WM_CLOSE, 0, 0);
        }
    }
}

void CMainFrame::SaveAlarmSettings(const PacketText& packet) {
    // The packet's text replaces the settings as a whole, so the next alert already goes by it. A
    // packet without STARTUP counts as 0 and removes the autostart value.
    m_pAlarmSettings->SetText(packet.GetText());
    UserProfile(*AfxGetApp()).SaveAlarmSettings(m_pAlarmSettings->GetText());
    // Quoted, so that a folder with blanks stays one path.
    SetAutoStart(packet.GetNumber(u"STARTUP", 0) != 0, kAutoStartValue,
                 u"\"" + GetExeFolder() + u"\\Lumeno.exe\"");
}

void CMainFrame::SendTraderCommand(const PacketText& packet, WPARAM command, bool recordSelection) {
    const LPARAM self = reinterpret_cast<LPARAM>(GetSafeHwnd());
    // The presence of SEC decides, not its value: without it every account with a live window gets
    // the message, with it only the one whose SEC and NTH both match.
    const bool oneAccount = packet.Contains(u"SEC");
    const int broker = packet.GetNumber(u"SEC", 0);
    const int number = packet.GetNumber(u"NTH", 0);
    for (std::size_t i = 0; i < m_traders.size(); ++i) {
        const _SECHANDLE trader = m_traders[i];
        if (oneAccount && (trader.nSec != broker || trader.nNth != number)) continue;
        if (trader.hWnd == nullptr || !::IsWindow(trader.hWnd)) continue;
        TradingProgramLink::SendToInstance(trader.hWnd, UWM_TRADER_COMMAND, command, self);
        // Reached only after the account's window was found alive, whereas OnTraderCommand selects
        // an account even without one.
        if (oneAccount && recordSelection) m_nSelectedTrader = static_cast<int>(i);
    }
}

void CMainFrame::SendToTraderPages(const PacketText& packet) {
    // The text is put between double quotes in a script, hence GetScriptText and not GetText. It
    // is built once for all trader pages.
    const std::u16string script = u"JSQ5VRecv(\"" + packet.GetScriptText() + u"\")";
    for (const ChatWindowEntry& entry : m_windows) {
        if (HasWindow(entry) && entry.window->GetKind() == CMyBrowserFrame::kTraderPage) {
            entry.window->GetView().ExecuteScript(script);
        }
    }
}

void CMainFrame::ShowMainWithAddress(const PacketText& packet) {
    CMyBrowserFrame* main = GetMainChatWindow();
    if (main == nullptr) return;
    const std::u16string address = packet.GetValue(u"URL");
    // With no address given, the page already in the window is loaded again.
    if (address.empty()) {
        main->GetView().ReloadPage();
    } else {
        main->LoadUrl(address);
    }
    BringForward(*main);
}

// ---- Member data, alarms and the fan-out -----------------------------------------------

int CMainFrame::FindTraderInstance(int brokerCode, int number) const {
    // Gives an index because m_nSelectedTrader stores one; it holds only until TakeMemberData or
    // command 46 empties the list.
    for (std::size_t i = 0; i < m_traders.size(); ++i) {
        if (m_traders[i].nSec == brokerCode && m_traders[i].nNth == number) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CMainFrame::TakeMemberData(const PacketText& packet) {
    // The list is rebuilt from nothing and its handles start null, so no trader message goes out
    // until RecordTraderHandle has filled them in.
    m_traders.clear();
    m_nMemberNumber = packet.GetNumber(u"MBRNO", 0);
    for (const auto& [broker, number] :
         ReadTraderAccounts(packet.GetValue(u"SEQ5V"), packet.GetValue(u"NTHS"))) {
        // The search covers the accounts added so far, so one listed twice gets a single entry.
        if (FindTraderInstance(broker, number) == -1)
            m_traders.push_back({broker, number, nullptr});
    }
    CheckTradingPrograms();
    // This is the timer CheckTradingPrograms has just set, so 60 seconds replace the interval it
    // chose.
    SetTimer(kTraderCheckTimer, 60000);
    ::Sleep(500);
    // Done before the alarm-settings timer is set, so the page is later given the autostart state
    // found in the registry and not the one saved in the profile.
    ReadAutoStartState();
    SetTimer(kAlarmSettingsTimer, 2000);
}

void CMainFrame::ReadAutoStartState() {
    HKEY run = nullptr;
    // If the key cannot be opened, STARTUP keeps the value it had.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &run) != ERROR_SUCCESS) {
        return;
    }
    // Only whether the value exists matters; its content is never looked at.
    BYTE value[256];
    DWORD size = sizeof value;
    const LSTATUS read = ::RegQueryValueExW(run, kAutoStartValue, nullptr, nullptr, value, &size);
    // A command longer than the buffer is there all the same.
    const bool present = read == ERROR_SUCCESS || read == ERROR_MORE_DATA;
    m_pAlarmSettings->SetNumber(u"STARTUP", present ? 1 : 0);
    ::RegCloseKey(run);
}

void CMainFrame::RaiseAlarm(PacketText& packet) {
    // A missing ALARM counts as ON. Switching it off stops only the popup: ExecutePacket still
    // copies the alert to the chat windows.
    if (m_pAlarmSettings->GetValue(u"ALARM", u"ON") != u"ON") return;
    // Filled in the sender's record, so the chat pages get the same values.
    if (!packet.Contains(u"CLOSESEC")) {
        // The alert's own value comes first, then the user's setting, then 20.
        packet.SetNumber(u"CLOSESEC", m_pAlarmSettings->GetNumber(u"CLOSESEC", 20));
    }
    if (!packet.Contains(u"SOUND")) {
        packet.SetValue(u"SOUND", m_pAlarmSettings->GetValue(u"SOUND", u"ON"));
    }
    // This popup stays above all normal windows, while an alert from OnCopyData is only put at the
    // top of them.
    ShowNotificationPopup(packet, &CWnd::wndTopMost);
}

void CMainFrame::FanOut(const PacketText& packet) {
    // Each window's queue owns what it is given, so every window gets a packet of its own; a
    // shared one would have several owners.
    for (const ChatWindowEntry& entry : m_windows) {
        if (HasWindow(entry))
            Enqueue(*entry.window, std::make_unique<PacketText>(packet.GetText()));
    }
}

// ---- The trading program ---------------------------------------------------------------

void CMainFrame::CheckTradingPrograms() {
    const TradingProgramLink link(Config(), GetExeFolder());
    // Check returns the time until the next check, so the checks keep themselves going: OnTimer
    // kills the timer, calls this method, and the timer is set again below. Status packets it
    // reports go to the main chat window's page.
    const UINT next = link.Check(m_traders, m_nSelectedTrader, GetSafeHwnd(), m_nMemberNumber,
                                 [this](std::unique_ptr<PacketText> status) {
                                     if (CMyBrowserFrame* main = GetMainChatWindow())
                                         Enqueue(*main, std::move(status));
                                 });
    // A call from a menu or a packet restarts this same timer, so checks never run on two timers
    // at once.
    SetTimer(kTraderCheckTimer, next);
}

// ---- Popups -----------------------------------------------------------------------------
// Each popup owns itself from its creation on and deletes itself with its window; a failed
// creation has deleted it already.

void CMainFrame::ShowNotificationPopup(const PacketText& packet, const CWnd* insertAfter) {
    auto* popup = new CNotiWnd;
    if (!popup->Create(packet, CWnd::GetDesktopWindow())) return;
    // SWP_NOACTIVATE leaves the keyboard focus where the user is typing, and the zeros are ignored
    // because of SWP_NOSIZE and SWP_NOMOVE.
    popup->SetWindowPos(insertAfter, 0, 0, 0, 0,
                        SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CMainFrame::OpenPopupBrowser(const PacketText& packet) {
    // The pointer is not kept after the popup is shown, so nothing here can use it once the popup
    // has deleted itself.
    auto* popup = new CMyBrowser;
    if (!popup->CreateFromPacket(&packet, CWnd::GetDesktopWindow())) return;
    popup->ShowWindow(SW_SHOW);
}
