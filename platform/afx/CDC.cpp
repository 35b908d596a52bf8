/*
 * Wraps GDI device contexts. Drawing goes to m_hDC, mapping queries and coordinate conversions
 * read m_hAttribDC, and setters such as SetMapMode go through ForBoth so that the two stay alike.
 * Attach and Detach control ownership: a handle leaves the object through Detach before it is
 * deleted, so no destructor meets it again. The window-bound classes acquire their context in the
 * constructor and give it back with the matching call, leaving ~CDC nothing to delete. Temporary
 * wrappers stay in one static list until DeleteTempMap.
 */
#include "afx/CDC.h"

#include "afx/CWnd.h"

CDC::~CDC() {
    if (m_hDC != nullptr) ::DeleteDC(Detach());
}

// Refuses a null handle, so the result of a failed creation call can be passed straight in and
// yields FALSE. Refuses a second handle too, so one already held is not overwritten.
BOOL CDC::Attach(HDC hDC) {
    if (hDC == nullptr || m_hDC != nullptr) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hDC = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return hDC;
}

std::vector<std::unique_ptr<CDC>>& CDC::Temporaries() {
    // Allocated once and not deleted, so no destructor runs on the list at program exit.
    static auto* temporaries = new std::vector<std::unique_ptr<CDC>>;
    return *temporaries;
}

CDC* CDC::FromHandle(HDC hDC) {
    if (hDC == nullptr) return nullptr;
    auto dc = std::make_unique<CDC>();
    dc->m_hDC = dc->m_hAttribDC = hDC;
    CDC* out = dc.get();
    Temporaries().push_back(std::move(dc));
    return out;
}

void CDC::DeleteTempMap() {
    // Detaching comes first because clear() runs ~CDC, which would otherwise delete contexts these
    // wrappers do not own. Pointers handed out by FromHandle dangle afterwards.
    for (auto& dc : Temporaries()) dc->Detach();
    Temporaries().clear();
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    return Attach(::CreateCompatibleDC(pDC != nullptr ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr) return FALSE;
    return ::DeleteDC(Detach());
}

// The wrapper for the previous pen goes into CGdiObject's temporary list, so
// CGdiObject::DeleteTempMap ends its life, not the one in CDC. If the selection fails, the null
// handle becomes a null pointer. The other overloads work alike.
CPen* CDC::SelectObject(CPen* pPen) {
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen->GetSafeHandle())));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush->GetSafeHandle())));
}

CFont* CDC::SelectObject(CFont* pFont) {
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont->GetSafeHandle())));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return CBitmap::FromHandle(
        static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap->GetSafeHandle())));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC != nullptr ? pSrcDC->m_hDC : nullptr, xSrc,
                    ySrc, dwRop);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    // The class library fills with the background colour, which stays set afterwards.
    ::SetBkColor(m_hDC, clr);
    HBRUSH brush = ::CreateSolidBrush(clr);
    ::FillRect(m_hDC, lpRect, brush);
    ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // Right and bottom are exclusive: x = 2 and cx = 3 give right = 5, which fills columns 2 to 4.
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    // With x = 10, y = 20, cx = 5, cy = 4 the top line covers columns 10 to 13 and the left line
    // rows 20 to 22. The right line is column 14 and the bottom line row 23, both at full length,
    // so the top-right and bottom-left corners take clrBottomRight.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

POINT CDC::MoveTo(int x, int y) {
    POINT previous{};
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }

BOOL CDC::Polyline(const POINT* lpPoints, int nCount) {
    return ::Polyline(m_hDC, lpPoints, nCount);
}

int CDC::DrawText(LPCWSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const std::u16string& str, LPRECT lpRect, UINT nFormat) {
    return DrawText(str.c_str(), static_cast<int>(str.size()), lpRect, nFormat);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    return ForBoth([&](HDC dc) { return ::ExcludeClipRect(dc, x1, y1, x2, y2); });
}

int CDC::ExcludeClipRect(LPCRECT r) {
    return ExcludeClipRect(r->left, r->top, r->right, r->bottom);
}

int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }

int CDC::SetBkMode(int nBkMode) {
    return ForBoth([&](HDC dc) { return ::SetBkMode(dc, nBkMode); });
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
    return ForBoth([&](HDC dc) { return ::SetBkColor(dc, crColor); });
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
    return ForBoth([&](HDC dc) { return ::SetTextColor(dc, crColor); });
}

int CDC::SetMapMode(int nMapMode) {
    return ForBoth([&](HDC dc) { return ::SetMapMode(dc, nMapMode); });
}

SIZE CDC::GetWindowExt() const {
    SIZE size{};
    ::GetWindowExtEx(m_hAttribDC, &size);
    return size;
}

SIZE CDC::SetWindowExt(int cx, int cy) {
    SIZE previous{};
    // The lambda writes previous on each call. ForBoth calls the output context last, so the
    // extent returned is the old one of m_hDC.
    ForBoth([&](HDC dc) { return ::SetWindowExtEx(dc, cx, cy, &previous); });
    return previous;
}

SIZE CDC::GetViewportExt() const {
    SIZE size{};
    ::GetViewportExtEx(m_hAttribDC, &size);
    return size;
}

SIZE CDC::SetViewportExt(int cx, int cy) {
    SIZE previous{};
    ForBoth([&](HDC dc) { return ::SetViewportExtEx(dc, cx, cy, &previous); });
    return previous;
}

POINT CDC::GetWindowOrg() const {
    POINT origin{};
    ::GetWindowOrgEx(m_hAttribDC, &origin);
    return origin;
}

POINT CDC::SetWindowOrg(int x, int y) {
    POINT previous{};
    ForBoth([&](HDC dc) { return ::SetWindowOrgEx(dc, x, y, &previous); });
    return previous;
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const { ::LPtoDP(m_hAttribDC, lpPoints, nCount); }

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const { ::DPtoLP(m_hAttribDC, lpPoints, nCount); }

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already released the context; detaching keeps ~CDC from passing it to DeleteDC.
    Detach();
}

// A null pWnd leaves m_hWnd null, and GetDC then gives the context of the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr) {
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr) {
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
