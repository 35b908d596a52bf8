// A small bordered window showing one line of text: the background filled, a one-pixel
// border along the client edges, the text vertically centred inside the margin and ended
// with an ellipsis when it does not fit.
//
// Thread: the UI thread. The object is owned by its creator (the controller embeds it);
// the window goes with the object at the latest.
#pragma once

#include <string>

#include "afx/Afx.h"

class CTipWnd : public CWnd {
public:
    // The timer that paints the window at once.
    static constexpr UINT_PTR kPaintTimer = 11010;

    CTipWnd();
    ~CTipWnd() override;

    // Makes the window in `parent` (the desktop window for a free-standing tip).
    using CWnd::Create;
    BOOL Create(CWnd* parent, DWORD style, const RECT& rect);

    void SetText(std::u16string text);
    void SetMargin(int pixels);
    void SetBkColor(COLORREF color);
    void SetTextColor(COLORREF color);

    const std::u16string& Text() const { return m_strText; }
    int Margin() const { return m_nMargin; }
    COLORREF BkColor() const { return m_crBack; }
    COLORREF TextColor() const { return m_crText; }

private:
    std::u16string m_strText;
    COLORREF m_crBack = RGB(255, 255, 255);
    COLORREF m_crText = RGB(0, 0, 0);
    int m_nMargin = 1;
};
