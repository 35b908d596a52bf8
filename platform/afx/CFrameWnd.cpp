/*
 * Creates a frame window from a resource id, keeps its view over the client area and tears down
 * window and object on closing. LoadFrame takes title, icon class and menu from the one id and
 * hands them to Create, which loads the menu and goes on to CreateEx. Messages arrive through
 * ClassMessageMap: resizing leads to RecalcLayout, focus moves to the view, and closing destroys
 * the window. The object then deletes itself in PostNcDestroy, so a frame has to be allocated with
 * new.
 */
#include "afx/CFrameWnd.h"

#include "afx/AfxRegisterWndClass.h"
#include "afx/CWinApp.h"
#include "afx/MessageHandlers.h"
#include "afx/RectExtent.h"
#include "afx/ResourceString.h"

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    std::u16string title;
    lumeno::afx::LoadResourceString(nIDResource, title);
    // A string "Editor\nDocument" gives the title "Editor"; without a line break find returns npos
    // and substr keeps the whole string.
    m_strTitle = title.substr(0, title.find(u'\n'));

    LPCWSTR windowClass = GetIconWndClass(dwDefaultStyle, nIDResource);
    if (!Create(windowClass, m_strTitle.c_str(), dwDefaultStyle, rectDefault, pParentWnd,
                MAKEINTRESOURCEW(static_cast<WORD>(nIDResource)), 0, pContext)) {
        return FALSE;  // the object is gone
    }
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

LPCWSTR CFrameWnd::GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource) {
    HINSTANCE instance = AfxGetInstanceHandle();
    HICON icon = ::LoadIconW(instance, MAKEINTRESOURCEW(static_cast<WORD>(nIDResource)));
    if (icon == nullptr) return nullptr;

    // A trial structure for a PreCreateWindow call made before the window exists, so overrides
    // cannot rely on m_hWnd at that point. Only the class name is used afterwards; other changes
    // to cs are dropped.
    CREATESTRUCT cs{};
    cs.style = static_cast<LONG>(dwDefaultStyle);
    if (!PreCreateWindow(cs) || cs.lpszClass == nullptr) return nullptr;
    WNDCLASSW wc{};
    if (!::GetClassInfoW(instance, cs.lpszClass, &wc)) return nullptr;
    if (wc.hIcon == icon) return cs.lpszClass;
    return AfxRegisterWndClass(wc.style, wc.hCursor, wc.hbrBackground, icon);
}

BOOL CFrameWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, LPCWSTR lpszMenuName, DWORD dwExStyle,
                       CCreateContext* pContext) {
    HMENU menu = nullptr;
    if (lpszMenuName != nullptr) menu = ::LoadMenuW(AfxGetInstanceHandle(), lpszMenuName);
    if (lpszWindowName != nullptr) m_strTitle = lpszWindowName;

    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  lumeno::afx::RectWidth(rect), lumeno::afx::RectHeight(rect),
                  pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, menu, pContext)) {
        // The object is gone; a menu the failed window did not take is freed here.
        if (menu != nullptr && ::IsMenu(menu)) ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr) {
        // Windows reads a small background value as a system colour index plus one, hence
        // COLOR_WINDOW + 1.
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

void CFrameWnd::RecalcLayout(BOOL) {
    HWND view = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    if (view == nullptr) return;
    RECT client{};
    GetClientRect(&client);
    ::SetWindowPos(view, nullptr, client.left, client.top, client.right - client.left,
                   client.bottom - client.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::PostNcDestroy() { delete this; }

const MessageMap& CFrameWnd::ClassMessageMap() {
    static const MessageMap map(&CWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_SIZE, &CFrameWnd::OnSize>(),
                                    MapMessage<WM_SETFOCUS, &CFrameWnd::OnSetFocus>(),
                                    MapMessage<WM_CLOSE, &CFrameWnd::OnClose>(),
                                    MapMessage<WM_NCDESTROY, &CFrameWnd::OnNcDestroy>(),
                                });
    return map;
}

const MessageMap& CFrameWnd::GetMessageMap() const { return ClassMessageMap(); }

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    HWND view = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    if (view == nullptr) {
        CWnd::OnSetFocus(pOldWnd);
        return;
    }
    ::SetFocus(view);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimised window has an empty client area, so laying out then would shrink the view to
    // nothing.
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnNcDestroy() {
    // The system destroys the menu a window currently has, so only a default menu that was swapped
    // out is destroyed here. Doing it for the current one would destroy it twice.
    if (m_hMenuDefault != nullptr && ::GetMenu(m_hWnd) != m_hMenuDefault) {
        ::DestroyMenu(m_hMenuDefault);
    }
    m_hMenuDefault = nullptr;
    // The base call stays last: the object deletes itself in PostNcDestroy once its window is
    // gone, and no member may be touched after that.
    CWnd::OnNcDestroy();
}
