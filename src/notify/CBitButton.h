// A bitmap push button: one loaded picture, drawn unchanged at the button's corner, the
// button sized to it. With the hover strip option the picture holds two images stacked
// vertically (normal on top, mouse-over below) and the button shows the lower one while
// the mouse is over it. The cursor the mouse brings along is kept over the button. The
// class library's four bitmaps of CBitmapButton stay empty.
//
// Thread: the UI thread; constructed with its owner and destroyed with it.
#pragma once

#include "afx/Afx.h"

class CBitButton : public CBitmapButton {
public:
    CBitButton();
    ~CBitButton() override;

    // An owner-drawn child button (the caller asks for BS_OWNERDRAW); records the id.
    using CBitmapButton::Create;
    BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Set before the picture is loaded.
    void SetHoverStrip(BOOL hoverStrip) { m_bHoverStrip = hoverStrip; }
    // Loads bitmap resource `nID` with the 3-D colour mapping and gives the button its
    // size (the picture's, half its height with the hover strip). Returns TRUE.
    BOOL LoadButtonBitmap(UINT nID);

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnMouseMove(UINT nFlags, POINT point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonUp(UINT nFlags, POINT point);
    void OnLButtonDown(UINT nFlags, POINT point);
    BOOL OnEraseBkgnd(HDC hDC);
    void OnMouseLeave();

private:
    CBitmap m_image;
    BOOL m_bLoaded = FALSE;
    BOOL m_bHoverStrip = FALSE;
    BOOL m_bHovering = FALSE;
    TRACKMOUSEEVENT m_leaveRequest{};
    int m_nControlId = 0;
    UINT m_nFirstPicture = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
