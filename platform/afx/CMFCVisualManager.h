// The class library's visual manager: the object that draws the class library's own
// controls (menus, caption bars) in one look. At most one is active: making one makes it
// the active one, and destroying the active one leaves none. The program owns the object
// it makes.
//
// The base look draws caption bars with 3-D edges (see the operations); derived managers
// draw their own looks.
//
// Thread: the UI thread.
#pragma once

#include "afx/CDC.h"

// The class library's caption bar, the control the caption bar drawing is for.
class CMFCCaptionBar;

class CMFCVisualManager {
public:
    CMFCVisualManager();
    virtual ~CMFCVisualManager();
    CMFCVisualManager(const CMFCVisualManager&) = delete;
    CMFCVisualManager& operator=(const CMFCVisualManager&) = delete;

    // The active visual manager, or null when none was made.
    static CMFCVisualManager* GetInstance();

    // The caption bar's border: the rectangle filled with the bar face brush when the
    // border colour is "none" (−1), else with the border colour; unless flat, a 3-D
    // frame, highlight at top and left, shadow at bottom and right.
    virtual void OnDrawCaptionBarBorder(CDC* pDC, CMFCCaptionBar* pBar, RECT rect,
                                        COLORREF clrBarBorder, BOOL bFlatBorder);
    // The caption bar's information area: filled with COLOR_INFOBK, a sunken 3-D frame
    // (shadow at top and left), and inside it a raised one.
    virtual void OnDrawCaptionBarInfoArea(CDC* pDC, CMFCCaptionBar* pBar, RECT rect);
};
