// The class library's push button: a window of the system class "Button". An owner-drawn
// button (BS_OWNERDRAW) is drawn by its own object: the parent's WM_DRAWITEM for it is
// handed back to the button's DrawItem (the class library's message reflection).
//
// Thread: the UI thread.
#pragma once

#include "afx/CWnd.h"

class CButton : public CWnd {
public:
    using CWnd::Create;
    virtual BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID);
    // Draws an owner-drawn button; the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
