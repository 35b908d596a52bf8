// The class library's shared colours and brushes for its own controls (bars, caption
// bars), from the system colours.
//
// Thread: the UI thread.
#pragma once

#include "afx/CGdiObjects.h"

struct AFX_GLOBAL_DATA {
    AFX_GLOBAL_DATA();
    COLORREF clrBarFace;    // COLOR_3DFACE
    COLORREF clrBarShadow;  // COLOR_3DSHADOW
    COLORREF clrBarHilite;  // COLOR_3DHIGHLIGHT
    CBrush brBarFace;
};

AFX_GLOBAL_DATA* GetGlobalData();
