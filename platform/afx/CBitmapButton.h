// The class library's bitmap button: an owner-drawn button showing one of four bitmaps —
// normal, selected (pressed), focused and disabled — each the button's size.
//
// Thread: the UI thread.
#pragma once

#include "afx/CButton.h"
#include "afx/CGdiObjects.h"

class CBitmapButton : public CButton {
public:
    // Loads the bitmaps by resource number (0: none); the normal one is required.
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0,
                     UINT nIDBitmapResourceFocus = 0, UINT nIDBitmapResourceDisabled = 0);
    // Gives the button the normal bitmap's size.
    void SizeToContent();
    // Draws the bitmap of the item's state (disabled, selected, focused, else normal).
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

protected:
    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;
};
