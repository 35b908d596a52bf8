// A popup browser window: a small borderless top-level window with one embedded browser,
// made by the controller for a page's GBN 9000 / CMD 22 record. Its creation packet gives
// the kind (TP, 3), the size (WW 220, HH 180), the place (XX, YY; the work area's
// bottom-right corner), the title (DLGTIT, empty), the address (URL: the chat service's
// "/login" page, in front of any address not starting with "http") and the entry (ANIM,
// ANIM_TIME, SOUND, CLOSESEC: see CPopupEntry). Kind 2 keeps its place in the profile
// section CHAT and may open a side window beside itself.
//
// Life: the controller makes it with new, calls CreateFromPacket and shows it. 100 ms
// after creation (timer 10000) it asks for its browser and starts the entry, which runs
// on timer 10002 every 100 ms; CLOSESEC seconds after the entry (timer 10003), a CMD 1
// from its page or the user closes it, and the object deletes itself with its window.
// The window never takes the activation when clicked (WS_EX_NOACTIVATE); only when its
// page's CMD 3 brings it to the foreground does it get the focus, which it hands to its
// browser.
//
// The page's packets (UWM_PACKET, posted by the client handler; the window owns them):
// GBN 9000 commands 1 close, 2 minimise, 3 maximise or restore, 10–18 drag and resize, 20
// side window, 23 open an HTTP(S) address in the user's browser, 24 flash; 6, 21, 22 and
// 25 do nothing; other commands go to the controller with lParam 0, other kinds with
// lParam 2 (a temporary copy, sent).
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "afx/Afx.h"
#include "cef/Cef.h"
#include "packet/PacketText.h"
#include "windows/CPopupEntry.h"

class CMyBrowser : public CWnd {
public:
    static constexpr int kChatRoom = 2;
    static constexpr int kDefaultKind = 3;
    static constexpr int kDefaultHeight = 180;

    CMyBrowser();
    // Lets the browser go.
    ~CMyBrowser() override;

    // Copies `packet` (null: "<PKT><TP>5</TP></PKT>") as the creation packet, places the
    // window and creates it as a child of `parent` (the desktop window). FALSE when the
    // window cannot be made; the object is deleted then.
    BOOL CreateFromPacket(const PacketText* packet, CWnd* parent);

    int GetKind() const { return m_nKind; }
    const RECT& FinalRect() const { return m_entry.FinalRect(); }
    CefRefPtr<CefBrowser> Browser() const { return m_browser; }

    // Adds WS_EX_NOACTIVATE.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // UWM_BROWSER_CREATED and UWM_PACKET; everything else has default handling.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

protected:
    // Deletes the object: the window is gone.
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    void OnSizing(UINT fwSide, LPRECT pRect);
    BOOL OnEraseBkgnd(HDC hDC);
    void OnClose();
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    // The focus goes on to the browser, so the page's focused element receives the keys.
    void OnSetFocus(CWnd* pOldWnd);

private:
    void BeginEntry();
    std::u16string StartAddress() const;
    void FitBrowser();
    void ExecutePacket(const PacketText& packet);
    void ExecuteWindowCommand(int command, const PacketText& packet);
    void ToggleMaximised();
    void OpenSideWindow(const PacketText& packet);
    void SaveGeometry();

    std::unique_ptr<PacketText> m_pPacket;
    CPopupEntry m_entry;
    int m_nKind = kDefaultKind;
    CefRefPtr<CefBrowser> m_browser;
};
