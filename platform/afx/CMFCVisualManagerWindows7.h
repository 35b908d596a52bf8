// The visual manager with the Windows 7 look: flat caption bars, the border in the bar
// face (or the border colour) without 3-D edges, the information area in COLOR_INFOBK with
// a one-pixel shadow-coloured outline.
//
// Thread: the UI thread.
#pragma once

#include "afx/CMFCVisualManager.h"

class CMFCVisualManagerWindows7 : public CMFCVisualManager {
public:
    void OnDrawCaptionBarBorder(CDC* pDC, CMFCCaptionBar* pBar, RECT rect, COLORREF clrBarBorder,
                                BOOL bFlatBorder) override;
    void OnDrawCaptionBarInfoArea(CDC* pDC, CMFCCaptionBar* pBar, RECT rect) override;
};
