// The controller window: the hidden frame that start-up makes the application's main
// window and that owns the program's state — the session with the chat service, the tray
// icon, the trader list (the signed-in member's trading-program instances), the window
// list (the open chat windows), the alarm settings and the tip window. It receives the
// tray icon's notifications and menu commands, its timers, packets from pages, windows
// and the service (the command dispatcher, DefWindowProc), data from other instances of
// the program (WM_COPYDATA) and messages from trading-program instances. Destroying it
// ends the program.
//
// A second start of the program finds it by its window class "LumenoNetClass".
//
// Timers (all of this window): 50000 starts the session (1 s after creation and after a
// watchdog tick found it down), 50002 is the session's watchdog and keep-alive (10 s),
// 50003 runs the main chat page's version check once that window is seen visible (15 s),
// 50006 the trading-program check, 50008 hands the alarm settings to the main chat page
// (2 s after member data), 50009 ends trading-program processes one per tick.
//
// Packets (UWM_PACKET, wParam the sender's PacketText, valid for the call) are executed
// only while the sender on this thread lends them (PointerLoan): their pointer must never
// come from another thread or process, sent or posted.
// lParam is the route: 0 execute, 1 from the service (alarm popup and fan-out to every
// chat window), 2 execute and forward to the service, else the sending window's handle
// (a new window of CMD 20 is attached to it while it is still a window).
//
// The window list refers to chat windows without owning them (each deletes itself);
// whether an entry's window still exists is judged by the stored handle only.
//
// Thread: the UI thread. Made with new; deletes itself when its window is destroyed.
// Needs the application object (CWinApp and ProgramState) for its whole life.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "afx/Afx.h"
#include "app/UserMessages.h"
#include "controller/CMyMutex.h"
#include "controller/SecHandle.h"
#include "notify/CTipWnd.h"
#include "notify/CTrayIcon.h"
#include "packet/PacketText.h"
#include "windows/CChildView.h"

class CMyBrowserFrame;
class CVamoroSocket;
class ZintraConfig;

class CMainFrame : public CFrameWnd {
public:
    static constexpr const char16_t* kClassName = kControllerClassName;

    static constexpr UINT_PTR kConnectTimer = 50000;
    static constexpr UINT_PTR kWatchdogTimer = 50002;
    static constexpr UINT_PTR kVersionCheckTimer = 50003;
    static constexpr UINT_PTR kTraderCheckTimer = 50006;
    static constexpr UINT_PTR kAlarmSettingsTimer = 50008;
    static constexpr UINT_PTR kEndTradersTimer = 50009;

    // Tray menu commands.
    static constexpr UINT kExitCommand = 32773;
    static constexpr UINT kHideCommand = 32776;
    static constexpr UINT kRefreshCommand = 32781;
    static constexpr UINT kFirstTraderCommand = 1000;
    static constexpr UINT kLastTraderCommand = 1100;

    // A registered chat window: the object and the handle it had when it registered.
    struct ChatWindowEntry {
        CMyBrowserFrame* window;
        HWND hWnd;
    };

    // Reads the alarm settings from the profile (ALARM/CFG, default "<PKT></PKT>").
    CMainFrame();
    ~CMainFrame() override;

    // The first registered chat window of kind 1 whose window exists, else a new one made
    // from the configuration (title, URL, WW, HH), shown. Null only when that window
    // cannot be made.
    CMyBrowserFrame* GetMainChatWindow();
    // The desktop less the taskbar when it is at the bottom or the right.
    void GetWorkArea(LPRECT rect) const;

    // Offers every command to the view first, then to the frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // A 100 by 100 tool window, topmost, centred on the desktop, named "LumenoNet", of class
    // "LumenoNetClass" with the program's icon (see the class preparation in CFrameWnd.h).
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The command dispatcher: the program's own messages (see above).
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

    // What the dispatcher keeps, for the program's other parts and for tests.
    const std::vector<_SECHANDLE>& Traders() const { return m_traders; }
    const std::vector<ChatWindowEntry>& ChatWindows() const { return m_windows; }
    const PacketText& AlarmSettings() const { return *m_pAlarmSettings; }
    int MemberNumber() const { return m_nMemberNumber; }
    int SelectedTrader() const { return m_nSelectedTrader; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSetFocus(CWnd* pOldWnd);
    void OnTimer(UINT_PTR nIDEvent);
    void OnClose();
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    void OnExit();
    void OnHideMain();
    void OnRefreshMain();
    void OnTraderCommand(UINT nID);
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);

private:
    ZintraConfig Config() const;

    // Timers.
    void StartConnection();
    void WatchSession();
    void CheckMainPageVersion();
    void HandAlarmSettingsToMainPage();
    void EndTradingPrograms();

    // Tray.
    void BringUpMainChatWindow();
    void ShowTrayMenu();
    std::u16string TraderExecutable() const;

    // Dispatcher (DefWindowProc).
    void RecordTraderHandle(WPARAM key, HWND window);
    LRESULT AddChatWindow(HWND window);
    LRESULT RemoveChatWindow(HWND window);
    LRESULT ShowMain();
    LRESULT ExecutePacket(PacketText* packet, LPARAM route);
    void RunCommand(int command, PacketText& packet, LPARAM route);
    void OpenChatWindow(const PacketText& packet, LPARAM route);
    void MoveFollowingWindow(CMyBrowserFrame& window, const PacketText& packet);
    CMyBrowserFrame* CreateChatWindow(const PacketText& packet);
    void AttachToSender(CMyBrowserFrame& window, LPARAM route);
    void CloseChatRooms();
    void SaveAlarmSettings(const PacketText& packet);
    void SendTraderCommand(const PacketText& packet, WPARAM command, bool recordSelection);
    void SendToTraderPages(const PacketText& packet);
    void ShowMainWithAddress(const PacketText& packet);
    void TakeMemberData(const PacketText& packet);
    void ReadAutoStartState();
    void RaiseAlarm(PacketText& packet);
    void FanOut(const PacketText& packet);
    int FindTraderInstance(int brokerCode, int number) const;
    CMyBrowserFrame* FindChatWindowByTitle(const PacketText& packet) const;
    // The registered chat window of handle `window`, when that window still exists.
    CMyBrowserFrame* RegisteredChatWindow(HWND window) const;

    // Makes sure a trading-program instance runs for every account of the trader list
    // (TradingProgramLink), its reports queued for the main chat page, and sets timer
    // 50006 for the next check.
    void CheckTradingPrograms();
    // A notification popup (CNotiWnd) for an alert record, shown without activation and
    // placed after `insertAfter` (the topmost band or the top of the ordinary windows).
    void ShowNotificationPopup(const PacketText& packet, const CWnd* insertAfter);
    // A popup browser window (CMyBrowser) made from the packet (CMD 22), shown.
    void OpenPopupBrowser(const PacketText& packet);

    // Fields, in the order the program's state is described.
    // The session with the chat service; none until timer 50000 first fires.
    std::unique_ptr<CVamoroSocket> m_pSocket;
    CTrayIcon m_trayIcon;
    std::vector<_SECHANDLE> m_traders;
    std::vector<ChatWindowEntry> m_windows;
    CMyMutex m_windowListLock;
    CTipWnd m_tipWnd;
    std::unique_ptr<PacketText> m_pAlarmSettings;
    int m_nMemberNumber = 0;
    int m_nSelectedTrader = 0;
    std::u16string m_strTitleText;
    bool m_bFirstRegistration = true;
    CChildView m_wndView;
};
