/*
 * Hosts at most one browser at a time: DefWindowProc stores the one the engine announces, and each
 * later WM_SIZE stretches its window over the client area. Storing it does not lay it out, so the
 * browser keeps its own size until the next resize. Before an announcement, OnSize runs just the
 * base handling.
 */
#include "windows/CChildView.h"

#include "app/PointerLoan.h"
#include "app/UserMessages.h"

CChildView::CChildView() = default;

CChildView::~CChildView() = default;

BOOL CChildView::PreCreateWindow(CREATESTRUCT& cs) {
    // The base class goes first, so the styles and window class set below replace its choices.
    if (!CWnd::PreCreateWindow(cs)) return FALSE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~static_cast<LONG>(WS_BORDER);
    // A system colour index used as a class brush must be passed plus one, so that index 0 is not
    // taken for a null brush.
    cs.lpszClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
    return TRUE;
}

LRESULT CChildView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UWM_BROWSER_CREATED) {
        // Only the engine's own announcement, which lends the browser: a pointer sent or
        // posted from anywhere else is nothing of ours.
        if (PointerLoan::Covers(lParam)) m_browser = reinterpret_cast<CefBrowser*>(lParam);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

const MessageMap& CChildView::ClassMessageMap() {
    static const MessageMap map(&CWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_PAINT, &CChildView::OnPaint>(),
                                    MapMessage<WM_SIZE, &CChildView::OnSize>(),
                                    MapMessage<WM_ERASEBKGND, &CChildView::OnEraseBkgnd>(),
                                });
    return map;
}

const MessageMap& CChildView::GetMessageMap() const { return ClassMessageMap(); }

void CChildView::OnPaint() {
    // Even with nothing drawn, the pair must run: it validates the update region, without which
    // WM_PAINT would keep coming.
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
}

void CChildView::OnSize(UINT nType, int cx, int cy) {
    HWND browserWindow = m_browser ? m_browser->GetHost()->GetWindowHandle() : nullptr;
    if (browserWindow != nullptr) {
        RECT client{};
        GetClientRect(&client);
        HDWP positions = ::BeginDeferWindowPos(1);
        positions =
            ::DeferWindowPos(positions, browserWindow, nullptr, client.left, client.top,
                             client.right - client.left, client.bottom - client.top, SWP_NOZORDER);
        ::EndDeferWindowPos(positions);
    }
    CWnd::OnSize(nType, cx, cy);
}

// TRUE reports the background as erased, so the class brush is not painted under the browser and
// resizing does not flicker.
BOOL CChildView::OnEraseBkgnd(HDC) { return TRUE; }
