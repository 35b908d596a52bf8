// A notification popup: the small window an alert (GBN 2005) becomes — a header strip in
// the colour of the alert's KIND with its icon at the left, the room name (ROOMNM) cut
// with an ellipsis before the close button at the right, and below it the message (NMSG)
// wrapped and cut above the bottom margin, on white.
//
//   KIND      icon  close button  header colour
//   "buy"     316   315           250, 225, 237
//   "sell"    322   321           212, 223, 242
//   "evt"     319   318           255, 237, 212
//   other     320   317           212, 233, 242      (compared exactly)
//
// Its own record gives title (DLGTIT, "Vamoro"), size (WW 220, HH 160), place (XX, YY;
// the work area's bottom-right corner) and entry (ANIM, ANIM_TIME, SOUND, CLOSESEC: see
// CPopupEntry). The popups are not stacked: each is placed from its own record alone.
//
// Life: the controller makes it with new, calls Create and shows it. 10 ms later (timer
// 10000) the entry starts and the popup brings itself to the foreground; CLOSESEC seconds
// after the entry (timer 10003) or on its close button (command 101) it posts itself
// WM_CLOSE, and the object deletes itself with its window. A left press on the message
// sends the controller (the application's main window) GBN 9000 / CMD 20 with TIT and
// DLGTIT = ROOMNM, TP 2 and URL "chat?seq=<ROOMNO>", a record valid for the call; the
// popup stays. Over the popup's own client area the cursor is the arrow.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "afx/Afx.h"
#include "notify/CBitButton.h"
#include "packet/PacketText.h"
#include "windows/CPopupEntry.h"

class CNotiWnd : public CWnd {
public:
    static constexpr UINT kCloseButtonId = 101;
    static constexpr int kDefaultHeight = 160;
    static constexpr int kHeaderHeight = 29;
    static constexpr COLORREF kBackground = RGB(255, 255, 255);

    CNotiWnd();
    ~CNotiWnd() override;

    // Copies `record`, places the popup and creates it as a child of `parent` (the desktop
    // window), hidden. FALSE when the window cannot be made; the object is deleted then.
    using CWnd::Create;
    BOOL Create(const PacketText& record, CWnd* parent);

    const RECT& FinalRect() const { return m_entry.FinalRect(); }
    // The message area in client coordinates, as last painted (empty before).
    const RECT& ClickRect() const { return m_rcClick; }
    COLORREF HeaderColor() const { return m_crHeader; }

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

protected:
    // Deletes the object: the window is gone.
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnTimer(UINT_PTR nIDEvent);
    void OnPaint();
    BOOL OnEraseBkgnd(HDC hDC);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonDown(UINT nFlags, POINT point);
    void OnCloseButton();

private:
    void BeginEntry();
    void Draw(CDC& target);
    void OpenRoom() const;

    std::unique_ptr<PacketText> m_pRecord;
    CPopupEntry m_entry;
    CBitButton m_btnClose;
    CBitmap m_bmpIcon;
    COLORREF m_crHeader = 0;
    CFont m_font;
    RECT m_rcClick{};
};
