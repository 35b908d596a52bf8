// A small bordered window showing one line of text: the background filled, a one-pixel
// border along the client edges, and the text, in 8-point "굴림", inside the margin,
// vertically centred and ended with an ellipsis when it does not fit. It paints through an
// off-screen surface (CMemoryDC); its timer 11010 paints it at once.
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

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);

private:
    void Draw(CDC& target);

    std::u16string m_strText;
    COLORREF m_crBack = RGB(255, 255, 255);
    COLORREF m_crText = RGB(0, 0, 0);
    CFont m_font;
    int m_nMargin = 1;
};
