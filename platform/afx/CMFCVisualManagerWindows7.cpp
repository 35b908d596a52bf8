/*
 * Draws flat caption bars with plain fills and a single outline, in place of the base manager's
 * raised and sunken frames.
 */
#include "afx/CMFCVisualManagerWindows7.h"

#include "afx/AfxGlobalData.h"

void CMFCVisualManagerWindows7::OnDrawCaptionBarBorder(CDC* pDC, CMFCCaptionBar*, RECT rect,
                                                       COLORREF clrBarBorder, BOOL) {
    pDC->FillSolidRect(&rect, clrBarBorder == static_cast<COLORREF>(-1)
                                  ? GetGlobalData()->clrBarFace
                                  : clrBarBorder);
}

void CMFCVisualManagerWindows7::OnDrawCaptionBarInfoArea(CDC* pDC, CMFCCaptionBar*, RECT rect) {
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_INFOBK));
    // This brush owns its handle and deletes it on leaving the function, after FrameRect has used
    // it.
    CBrush outline(GetGlobalData()->clrBarShadow);
    pDC->FrameRect(&rect, &outline);
}
