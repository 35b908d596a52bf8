/*
 * Draws a button from one bitmap and tracks whether the mouse is over it. LoadButtonBitmap sets
 * the image and the size that DrawItem copies. With the hover strip, OnMouseMove and OnMouseLeave
 * flip m_bHovering and invalidate, and the next DrawItem picks the image by that flag. The window
 * must exist before a picture is loaded, since loading resizes it.
 */
#include "notify/CBitButton.h"

CBitButton::CBitButton() = default;

CBitButton::~CBitButton() = default;

const MessageMap& CBitButton::ClassMessageMap() {
    static const MessageMap map(&CBitmapButton::ClassMessageMap,
                                {
                                    MapMessage<WM_MOUSEMOVE, &CBitButton::OnMouseMove>(),
                                    MapMessage<WM_SETCURSOR, &CBitButton::OnSetCursor>(),
                                    MapMessage<WM_LBUTTONUP, &CBitButton::OnLButtonUp>(),
                                    MapMessage<WM_LBUTTONDOWN, &CBitButton::OnLButtonDown>(),
                                    MapMessage<WM_ERASEBKGND, &CBitButton::OnEraseBkgnd>(),
                                    MapMessage<WM_MOUSELEAVE, &CBitButton::OnMouseLeave>(),
                                    MapMessage<WM_CREATE, &CBitButton::OnCreate>(),
                                });
    return map;
}

const MessageMap& CBitButton::GetMessageMap() const { return ClassMessageMap(); }

BOOL CBitButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID) {
    m_nControlId = static_cast<int>(nID);
    return CBitmapButton::Create(lpszCaption, dwStyle, rect, pParentWnd, nID);
}

int CBitButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int result = CBitmapButton::OnCreate(lpCreateStruct);
    m_leaveRequest.cbSize = sizeof(TRACKMOUSEEVENT);
    m_leaveRequest.dwFlags = TME_LEAVE;
    // The window handle is valid by WM_CREATE, so the request is filled once here and used again
    // for each hover.
    m_leaveRequest.hwndTrack = m_hWnd;
    m_leaveRequest.dwHoverTime = HOVER_DEFAULT;
    return result;
}

BOOL CBitButton::LoadButtonBitmap(UINT nID) {
    // The old bitmap is freed first, so that another picture can be loaded into the same object.
    m_image.DeleteObject();
    m_image.Attach(::LoadImageW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(static_cast<WORD>(nID)),
                                IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    BITMAP info{};
    m_image.GetBitmap(&info);
    m_nWidth = info.bmWidth;
    // With the hover strip, a picture 40 wide and 60 high gives a button of 40 by 30.
    m_nHeight = m_bHoverStrip ? info.bmHeight / 2 : info.bmHeight;
    SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOOWNERZORDER);
    m_bLoaded = TRUE;
    if (m_nFirstPicture == 0) m_nFirstPicture = nID;
    return TRUE;
}

void CBitButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CDC surface;
    surface.CreateCompatibleDC(dc);
    CBitmap* previous = surface.SelectObject(&m_image);
    // The lower image starts one button height down the picture: at row 30 of 60.
    const int y = m_bHoverStrip && m_bHovering ? m_nHeight : 0;
    dc->BitBlt(0, 0, m_nWidth, m_nHeight, &surface, 0, y, SRCCOPY);
    // m_image must leave this DC before the next paint, as a bitmap can be selected into only one
    // DC at a time.
    surface.SelectObject(previous);
    surface.DeleteDC();
}

void CBitButton::OnMouseMove(UINT nFlags, POINT point) {
    if (m_bHoverStrip && !m_bHovering) {
        // Windows drops a leave request once WM_MOUSELEAVE has been sent, so it is made anew on
        // each entry; m_bHovering keeps further moves from repeating it.
        _TrackMouseEvent(&m_leaveRequest);
        m_bHovering = TRUE;
        Invalidate(FALSE);
    }
    CBitmapButton::OnMouseMove(nFlags, point);
}

void CBitButton::OnMouseLeave() {
    if (m_bHoverStrip) {
        m_bHovering = FALSE;
        Invalidate(FALSE);
    }
    CBitmapButton::OnMouseLeave();
}

// TRUE ends the handling, so the window class's cursor is not set.
BOOL CBitButton::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }

void CBitButton::OnLButtonUp(UINT nFlags, POINT point) {
    CBitmapButton::OnLButtonUp(nFlags, point);
}

void CBitButton::OnLButtonDown(UINT nFlags, POINT point) {
    CBitmapButton::OnLButtonDown(nFlags, point);
}

// The picture covers the whole button, so erasing beneath it would only add flicker.
BOOL CBitButton::OnEraseBkgnd(HDC) { return FALSE; }
