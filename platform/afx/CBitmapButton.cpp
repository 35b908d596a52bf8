/*
 * Loads up to four bitmaps, sizes the button from the normal one and copies the one matching the
 * item's state to the screen. A state without its own bitmap is drawn with another that applies,
 * in the end the normal one.
 */
#include "afx/CBitmapButton.h"

#include "afx/CDC.h"

BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled) {
    // Frees the earlier bitmaps first, so the function can be called again and an omitted number
    // leaves no old picture behind.
    for (CBitmap* b : {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled})
        b->DeleteObject();
    if (!m_bitmap.LoadBitmap(normal)) return FALSE;
    if (selected != 0 && !m_bitmapSel.LoadBitmap(selected)) return FALSE;
    if (focus != 0 && !m_bitmapFocus.LoadBitmap(focus)) return FALSE;
    if (disabled != 0 && !m_bitmapDisabled.LoadBitmap(disabled)) return FALSE;
    return TRUE;
}

void CBitmapButton::SizeToContent() {
    BITMAP info{};
    if (m_bitmap.GetBitmap(&info) == 0) return;
    SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    CBitmap* shown = &m_bitmap;
    const UINT state = lpDIS->itemState;
    // Later tests override earlier ones: a button both selected and focused shows the focus bitmap
    // if loaded, and disabled beats both.
    if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject != nullptr) shown = &m_bitmapSel;
    if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject != nullptr) shown = &m_bitmapFocus;
    if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject != nullptr) shown = &m_bitmapDisabled;
    if (shown->m_hObject == nullptr) return;
    CDC* dc = CDC::FromHandle(lpDIS->hDC);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* previous = memory.SelectObject(shown);
    const RECT& r = lpDIS->rcItem;
    // Copied without scaling from the bitmap's top left corner, so a smaller button shows only
    // part of it.
    dc->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &memory, 0, 0, SRCCOPY);
    // Takes the bitmap out of the memory context before that context is destroyed.
    memory.SelectObject(previous);
}
