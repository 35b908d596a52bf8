/*
 * Draws caption bars in the base 3-D look and tracks the active manager: the constructor stores
 * the object in one file-wide pointer, which GetInstance hands out.
 */
#include "afx/CMFCVisualManager.h"

#include "afx/AfxGlobalData.h"

namespace {

CMFCVisualManager* active = nullptr;

}  // namespace

CMFCVisualManager::CMFCVisualManager() { active = this; }

CMFCVisualManager::~CMFCVisualManager() {
    // If a newer manager has taken over, destroying the older one must leave the newer active.
    if (active == this) active = nullptr;
}

CMFCVisualManager* CMFCVisualManager::GetInstance() { return active; }

void CMFCVisualManager::OnDrawCaptionBarBorder(CDC* pDC, CMFCCaptionBar*, RECT rect,
                                               COLORREF clrBarBorder, BOOL bFlatBorder) {
    AFX_GLOBAL_DATA* data = GetGlobalData();
    if (clrBarBorder == static_cast<COLORREF>(-1)) {
        pDC->FillRect(&rect, &data->brBarFace);
    } else {
        CBrush border(clrBarBorder);
        pDC->FillRect(&rect, &border);
    }
    if (!bFlatBorder) pDC->Draw3dRect(&rect, data->clrBarHilite, data->clrBarShadow);
}

void CMFCVisualManager::OnDrawCaptionBarInfoArea(CDC* pDC, CMFCCaptionBar*, RECT rect) {
    AFX_GLOBAL_DATA* data = GetGlobalData();
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_INFOBK));
    pDC->Draw3dRect(&rect, data->clrBarShadow, data->clrBarHilite);
    // Shrinks by one pixel a side, so {0, 0, 10, 10} becomes {1, 1, 9, 9} and the second frame
    // lies inside the first.
    rect = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    pDC->Draw3dRect(&rect, data->clrBarHilite, data->clrBarShadow);
}
