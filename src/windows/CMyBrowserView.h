// The chat view: the only child of every chat window (CMyBrowserFrame) and the owner of
// its embedded browser. The client handler announces the browser to it
// (UWM_BROWSER_CREATED) and posts it every packet the page sends (UWM_PACKET); the view
// keeps and fits the browser, feeds queued packets to the page one per 100 ms tick (none
// while the page loads), reloads a page that keeps loading every 5 s, and executes the
// page's own window commands (GBN 9000): hide, minimise, maximise, drag and resize,
// placement, side windows, opacity, following, flashing, opening web addresses in the
// user's browser. Everything else goes on to the controller (AfxGetMainWnd()) with
// UWM_PACKET, sent with a temporary copy: lParam 2 for other kinds, the chat window for
// the commands it does not know, 0 for a side-window request it does not make.
//
// Ownership: embedded in its CMyBrowserFrame, which sets m_pFrame when it creates it.
// The queue owns the records in it; a packet posted with UWM_PACKET belongs to the view,
// which deletes it after executing it. The browser is held by a counted reference from
// UWM_BROWSER_CREATED until the view is destroyed.
//
// Thread: the UI thread; only m_queue may be reached from other threads (under its lock).
#pragma once

#include <string>

#include "afx/Afx.h"
#include "cef/Cef.h"
#include "packet/PacketText.h"
#include "windows/CPtrFIFO.h"

class CMyBrowserFrame;

class CMyBrowserView : public CWnd {
public:
    static constexpr UINT_PTR kQueueTimer = 50001;
    static constexpr UINT kQueueIntervalMs = 100;
    static constexpr UINT_PTR kLoadWatchdogTimer = 50002;
    static constexpr UINT kLoadWatchdogMs = 5000;
    // The grey line drawn round the client area on erasing; the browser covers the rest.
    static constexpr int kBorderWidth = 2;
    static constexpr COLORREF kBorderColor = RGB(200, 200, 200);

    CMyBrowserView();
    // Deletes every record still queued (each under the lock), then lets the browser go.
    ~CMyBrowserView() override;

    // The class (double clicks, redraw on resize, arrow cursor, window colour) and the
    // creator's style without WS_BORDER.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // UWM_BROWSER_CREATED and UWM_PACKET; everything else has default handling.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // None of these does anything before the browser exists.
    // Runs `script` in the page's main frame, named by the frame's address, line 0.
    void ExecuteScript(const std::u16string& script);
    // Loads `address` in the main frame; an address not starting with "http" is put after
    // the chat service's base address. Remembered as the requested address.
    void LoadUrl(const std::u16string& address);
    // The browser's reload.
    void ReloadPage();
    // Lays the browser's window over the client area shrunk by 1 pixel on every side.
    void FitBrowser();

    // Appends `packet` at the tail of the queue under its lock; the queue owns it.
    void EnqueuePacket(PacketText* packet);
    // Whether the page is loading; false before the browser exists.
    bool IsLoading() const;
    CefRefPtr<CefBrowser> Browser() const { return m_browser; }
    const std::u16string& RequestedUrl() const { return m_strRequestedUrl; }

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

    // Records waiting for the page; see CPtrFIFO.
    CPtrFIFO m_queue;
    // The chat window the view belongs to; set by it at creation.
    CMyBrowserFrame* m_pFrame = nullptr;

protected:
    BOOL OnEraseBkgnd(HDC hDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnSizing(UINT fwSide, LPRECT pRect);
    void OnClose();
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    // The focus goes on to the browser, so the page's focused element receives the keys.
    void OnSetFocus(CWnd* pOldWnd);

private:
    void OnBrowserCreated(CefBrowser* browser);
    void DeliverNextQueued();
    void CheckLoading();
    void ExecutePacket(PacketText& packet);
    void ExecuteWindowCommand(int command, PacketText& packet);
    void HideOrClose(const PacketText& packet);
    void ToggleMaximised();
    void StartMouseMoveOrSize(int hitTest);
    void PlaceWindow(const PacketText& packet);
    void OpenSideWindow(const PacketText& packet);
    void NotifyHostMoveOrResize();

    CefRefPtr<CefBrowser> m_browser;
    std::u16string m_strRequestedUrl;
};
