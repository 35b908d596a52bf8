// A chat window: a frame without caption or menu bar whose whole client area is its chat
// view (CMyBrowserView), which hosts one page of the chat service. It is built from a
// creation packet, whose TP decides its kind:
//   1 main chat window · 2 chat room (placed from and saved to profile section CHAT) ·
//   3 plain (the default; any unknown kind too) · 4 side window ·
//   5 trading-program page (section Q5V, minimum tracking size, border band) ·
//   7 placed from section LIVE (never saved).
// The packet also gives title (DLGTIT), address (URL), place (XX YY WW HH), border colour
// (BORDERCOLOR) and the region's gaps (XGAP YGAP).
//
// Life: the controller makes it with new, calls CreateFromPacket, removes the menu and
// shows it. Creating registers it with the controller (UWM_ADD_WINDOW) and 10 ms later
// asks the engine for its browser (timer 50000); 2 s later a page without a document is
// reloaded once (50001); from then on every 3 s (50002) the command packet's start-up
// address, if any, is handed to the page and taken away. An attached window follows its
// opener (UWM_FOLLOW_MOVE) while its follow flag is set. Closing closes the attached
// child, saves the geometry of kinds 2 and 5, posts UWM_REMOVE_WINDOW and destroys the
// window; the object deletes itself afterwards.
//
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "afx/Afx.h"
#include "packet/PacketText.h"
#include "windows/CLayeredWindowHelperST.h"
#include "windows/CMyBrowserView.h"

class CMyBrowserFrame : public CFrameWnd {
public:
    enum Kind { kMain = 1, kChatRoom = 2, kPlain = 3, kSide = 4, kTraderPage = 5, kLive = 7 };

    static constexpr UINT_PTR kBrowserTimer = 50000;
    static constexpr UINT_PTR kEmptyPageTimer = 50001;
    static constexpr UINT_PTR kStartupAddressTimer = 50002;
    static constexpr UINT kBrowserDelayMs = 10;
    static constexpr UINT kEmptyPageDelayMs = 2000;
    static constexpr UINT kStartupAddressMs = 3000;
    static constexpr COLORREF kDefaultBorderColor = RGB(64, 64, 64);

    CMyBrowserFrame();
    ~CMyBrowserFrame() override;

    // Copies `packet` as the creation packet and creates the window from the shared frame
    // resources 128 (icon and menu). FALSE when the window or its view cannot be made;
    // the object is deleted then.
    BOOL CreateFromPacket(const PacketText& packet);

    // The creation packet's TP (3 without one); fixed for the window's life.
    int GetKind() const { return m_nKind; }
    // The view navigates its page to `address` (see CMyBrowserView::LoadUrl).
    void LoadUrl(const std::u16string& address);
    // Runs "JSRecv(\"…\")" with `packet` in the page at once, not through the queue.
    void DeliverPacket(const PacketText& packet);
    // Lays the view over the whole client area, repainting it.
    void FitView();
    // Opacity in percent, held between 1 and 100; 100 makes the window opaque and no
    // longer layered, less makes it layered (and at least 20 % opaque).
    void SetOpacity(int percent);
    int GetOpacity() const { return m_nOpacity; }
    COLORREF GetBorderColor() const { return m_crBorder; }
    CMyBrowserView& GetView() { return m_wndView; }
    const PacketText& CreationPacket() const { return *m_pPacket; }

    // Placement by kind and profile, the window's style and extended style.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // UWM_FOLLOW_MOVE; then default handling like every message.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

    // Set by the controller when a page's CMD 20 opens this window (opener, follow flag)
    // or when this window opened another (attached child); the follow flag also by CMD 29.
    HWND m_hOpener = nullptr;
    HWND m_hAttachedChild = nullptr;
    BOOL m_bFollow = FALSE;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    void OnClose();
    void OnMove(int x, int y);
    void OnMoving(UINT fwSide, LPRECT pRect);
    BOOL OnEraseBkgnd(HDC hDC);
    BOOL OnNcActivate(BOOL bActive);
    void OnNcPaint();

private:
    void StartBrowser();
    void ReloadEmptyPage();
    void HandOverStartupAddress();
    void FollowOpener();
    void NotifyAttachedChild();
    void NotifyHostMoveOrResize();
    void SaveGeometry();
    void PaintBorderBand();

    int m_nKind = kPlain;
    std::unique_ptr<PacketText> m_pPacket;
    CMyBrowserView m_wndView;
    RECT m_rcLast{};
    CLayeredWindowHelperST m_layered;
    int m_nOpacity = 100;
    COLORREF m_crBorder = kDefaultBorderColor;
};
