/*
 * The constructor either sets up a memory bitmap or borrows the printer's handles, and the
 * destructor undoes whichever was chosen, copying the bitmap to the target first.
 */
#include "notify/CMemoryDC.h"

CMemoryDC::CMemoryDC(CDC* pDC, const RECT* pRect) : m_pDC(pDC), m_bMemDC(!pDC->IsPrinting()) {
    if (pRect != nullptr) {
        m_rect = *pRect;
    } else {
        pDC->GetClipBox(&m_rect);
    }
    if (m_bMemDC) {
        CreateCompatibleDC(pDC);
        // The bitmap's size is in pixels, so the rectangle is in device units until DPtoLP turns
        // it back.
        pDC->LPtoDP(&m_rect);
        m_bitmap.CreateCompatibleBitmap(pDC, m_rect.right - m_rect.left,
                                        m_rect.bottom - m_rect.top);
        m_oldBitmap = SelectObject(&m_bitmap);
        SetMapMode(pDC->GetMapMode());
        SetWindowExt(pDC->GetWindowExt());
        SetViewportExt(pDC->GetViewportExt());
        pDC->DPtoLP(&m_rect);
        // Puts the rectangle's top-left corner on the bitmap's first pixel, so the owner's
        // coordinates need no shifting.
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        m_bPrinting = pDC->m_bPrinting;
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
    }
    FillSolidRect(&m_rect, pDC->GetBkColor());
}

CMemoryDC::~CMemoryDC() {
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                      m_rect.bottom - m_rect.top, this, m_rect.left, m_rect.top, SRCCOPY);
        SelectObject(m_oldBitmap);
    } else {
        // The handles are the printer's: let go of them without closing them.
        m_hDC = m_hAttribDC = nullptr;
    }
}
