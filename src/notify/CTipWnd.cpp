#include "notify/CTipWnd.h"

CTipWnd::CTipWnd() = default;

CTipWnd::~CTipWnd() = default;

BOOL CTipWnd::Create(CWnd* parent, DWORD style, const RECT& rect) {
    return CreateEx(0, AfxRegisterWndClass(0), u"", style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr);
}

void CTipWnd::SetText(std::u16string text) {
    m_strText = std::move(text);
    if (GetSafeHwnd() != nullptr) Invalidate();
}

void CTipWnd::SetMargin(int pixels) { m_nMargin = pixels; }

void CTipWnd::SetBkColor(COLORREF color) { m_crBack = color; }

void CTipWnd::SetTextColor(COLORREF color) { m_crText = color; }
