/*
 * Passes both caption bar calls straight to CMFCVisualManager; the qualified names skip whatever
 * the Windows 7 manager and the classes between would draw.
 */
#include "notify/CMyVisualManager.h"

CMyVisualManager::~CMyVisualManager() = default;

void CMyVisualManager::OnDrawCaptionBarInfoArea(CDC* pDC, CMFCCaptionBar* pBar, RECT rect) {
    CMFCVisualManager::OnDrawCaptionBarInfoArea(pDC, pBar, rect);
}

void CMyVisualManager::OnDrawCaptionBarBorder(CDC* pDC, CMFCCaptionBar* pBar, RECT rect,
                                              COLORREF clrBarBorder, BOOL bFlatBorder) {
    CMFCVisualManager::OnDrawCaptionBarBorder(pDC, pBar, rect, clrBarBorder, bFlatBorder);
}
