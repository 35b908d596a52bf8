// An off-screen drawing surface for one paint: the owner draws into it with the target's
// logical coordinates, and the destructor copies the picture to the target in one block
// transfer, so a window is painted without flicker.
//
// Construction takes the rectangle to draw (the target's clip box when none is given, in
// the target's logical units), makes a bitmap of that size in device units with the
// target's mapping, and fills the rectangle with the target's background colour. A printer
// target is drawn into directly, through its own handles, and nothing is copied at the end.
//
// Thread: the UI thread; lives for one paint and must not outlive the target.
#pragma once

#include "afx/Afx.h"

class CMemoryDC : public CDC {
public:
    explicit CMemoryDC(CDC* pDC, const RECT* pRect = nullptr);
    ~CMemoryDC() override;

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_pDC;
    RECT m_rect{};
    BOOL m_bMemDC;
};
