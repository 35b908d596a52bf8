/*
 * Paints a stored text with its colours and margin into a bordered window. OnPaint and the paint
 * timer share Draw, which reads the members afresh each time. Of the setters only SetText asks for
 * a repaint, so a margin or colour changed alone shows at the next paint.
 */
#include "notify/CTipWnd.h"

#include "notify/CMemoryDC.h"

CTipWnd::CTipWnd() = default;

CTipWnd::~CTipWnd() = default;

BOOL CTipWnd::Create(CWnd* parent, DWORD style, const RECT& rect) {
    // A class registered with style 0 has no background brush, so nothing is erased before Draw
    // fills the client area.
    return CreateEx(0, AfxRegisterWndClass(0), u"", style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr);
}

const MessageMap& CTipWnd::ClassMessageMap() {
    static const MessageMap map(&CWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_CREATE, &CTipWnd::OnCreate>(),
                                    MapMessage<WM_PAINT, &CTipWnd::OnPaint>(),
                                    MapMessage<WM_TIMER, &CTipWnd::OnTimer>(),
                                });
    return map;
}

const MessageMap& CTipWnd::GetMessageMap() const { return ClassMessageMap(); }

int CTipWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    m_font.CreatePointFont(80, u"굴림");
    return 0;
}

void CTipWnd::SetText(std::u16string text) {
    m_strText = std::move(text);
    // Text set before the window exists is only stored; the first paint shows it.
    if (GetSafeHwnd() != nullptr) Invalidate();
}

void CTipWnd::SetMargin(int pixels) { m_nMargin = pixels; }

void CTipWnd::SetBkColor(COLORREF color) { m_crBack = color; }

void CTipWnd::SetTextColor(COLORREF color) { m_crText = color; }

void CTipWnd::OnPaint() {
    CPaintDC dc(this);
    Draw(dc);
}

void CTipWnd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kPaintTimer) {
        // Killed first, so each SetTimer gives a single paint.
        KillTimer(kPaintTimer);
        // A client DC draws immediately, without waiting for a WM_PAINT.
        CClientDC dc(this);
        Draw(dc);
    }
    CWnd::OnTimer(nIDEvent);
}

void CTipWnd::Draw(CDC& target) {
    RECT client{};
    GetClientRect(&client);
    CMemoryDC dc(&target, &client);
    // The fill comes before the border and text, which it would otherwise cover.
    dc.FillSolidRect(&client, m_crBack);
    // Client right and bottom lie one past the last pixel: in a width of 100 the border's right
    // edge is at x 99.
    const int right = client.right - 1;
    const int bottom = client.bottom - 1;
    dc.MoveTo(0, 0);
    dc.LineTo(right, 0);
    dc.LineTo(right, bottom);
    dc.LineTo(0, bottom);
    dc.LineTo(0, 0);
    dc.SetTextColor(m_crText);
    CFont* previous = dc.SelectObject(&m_font);
    RECT text = client;
    ::InflateRect(&text, -m_nMargin, -m_nMargin);
    dc.DrawText(m_strText, &text, DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // m_font is used again by later paints, so it must not stay selected in a DC about to go.
    dc.SelectObject(previous);
}
