// The program's visual manager, installed by start-up in place of the class library's
// default one. It keeps the Windows 7 look for everything but caption bars, which it
// draws as the base visual manager does (the program shows none of them).
//
// Thread: the UI thread.
#pragma once

#include "afx/Afx.h"

class CMyVisualManager : public CMFCVisualManagerWindows7 {
public:
    ~CMyVisualManager() override;
    void OnDrawCaptionBarInfoArea(CDC* pDC, CMFCCaptionBar* pBar, RECT rect) override;
    void OnDrawCaptionBarBorder(CDC* pDC, CMFCCaptionBar* pBar, RECT rect, COLORREF clrBarBorder,
                                BOOL bFlatBorder) override;
};
