/*
 * Ties C++ objects to windows and carries window messages to them. CreateEx opens a
 * WindowAttachment::Creation scope so that the object is attached while CreateWindowExW is still
 * running; AfxWndProc then looks the object up by handle and calls WindowProc, which tries
 * OnWndMsg and falls back on DefWindowProc. The default handlers reach that fallback through
 * Default(), which reads the message AfxWndProc recorded. WM_NCDESTROY ends the tie, and
 * PostNcDestroy may then delete the object, so code that can trigger it must touch no member
 * afterwards.
 */
#include "afx/CWnd.h"

#include <vector>

#include "afx/AfxDefs.h"
#include "afx/AfxRegisterWndClass.h"
#include "afx/AfxState.h"
#include "afx/MessageHandlers.h"
#include "afx/RectExtent.h"
#include "afx/WindowAttachment.h"

// These hold Win32's special insert-after values, not windows. They are not attached, so their
// destructors destroy no window.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;

CWnd::CWnd(HWND insertAfter) : m_hWnd(insertAfter) {}

CWnd::~CWnd() {
    if (attached_) {
        HWND hWnd = m_hWnd;
        WindowAttachment::Detach(*this);
        ::DestroyWindow(hWnd);
    }
    lumeno::afx::ReleaseMainWnd(this);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (hWnd == nullptr) return nullptr;
    CWnd* wnd = WindowAttachment::Find(hWnd);
    return wnd != nullptr ? wnd : WindowAttachment::Temporary(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return WindowAttachment::Find(hWnd); }

void CWnd::DeleteTempMap() { WindowAttachment::DeleteTemporaries(); }

BOOL CWnd::Attach(HWND hWnd) { return WindowAttachment::Attach(*this, hWnd); }

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    WindowAttachment::Detach(*this);
    return hWnd;
}

// ---- creation ----

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr) {
        // Win32 takes a system colour as a class brush with one added, which keeps colour 0 apart
        // from a null brush.
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return TRUE;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    lumeno::afx::RectWidth(rect), lumeno::afx::RectHeight(rect),
                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // The structure is passed by reference and the creation call takes its arguments only from it,
    // so whatever an override changes takes effect. The object may be gone after PostNcDestroy.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }

    HWND created;
    HWND attached;
    {
        // Messages arrive before CreateWindowExW returns, so the attachment has to be prepared
        // first. The results go into locals because a failed creation may already have deleted
        // this object.
        WindowAttachment::Creation creation(*this);
        created = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                    static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                    cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
        attached = creation.AttachedWindow();
    }
    if (created != nullptr) return TRUE;
    // The creation failed. A window that got as far as its messages was destroyed, and
    // its WM_NCDESTROY ended the object's part (the object may be gone). Otherwise the
    // object still stands alone and gets its PostNcDestroy here.
    if (attached == nullptr) {
        PostNcDestroy();
    } else if (CWnd* still = WindowAttachment::Find(attached); still == this) {
        // The address comparison above reads no member, so it needs no living object. Detach comes
        // before PostNcDestroy, which may delete this one.
        WindowAttachment::Detach(*this);
        PostNcDestroy();
    }
    return FALSE;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    // WM_NCDESTROY is handled inside this call, so the object may be deleted by the time it
    // returns; only the result is passed on.
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

// ---- message handling ----

LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = WindowAttachment::Find(hWnd);
    if (wnd == nullptr) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    // Recorded before WindowProc runs, because Default() replays the message from here. The time
    // and cursor position are left at zero.
    WindowAttachment::CurrentMessage current(MSG{hWnd, message, wParam, lParam, 0, {0, 0}});
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // A handler that did not pass WM_NCDESTROY on to CWnd::OnNcDestroy left its object
        // attached to a dead window; the object is still alive then (deleting it detaches).
        if (CWnd* still = WindowAttachment::Find(hWnd); still != nullptr) {
            WindowAttachment::Detach(*still);
        }
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 0;
        return TRUE;
    }
    const MessageMapEntry* entry = GetMessageMap().FindMessage(message);
    // The parent's own map entry comes first; only an unmapped WM_DRAWITEM goes back to the
    // control. If the control has no object or declines, FALSE leads to the parent's
    // DefWindowProc.
    if (entry == nullptr && message == WM_DRAWITEM && lParam != 0) {
        // Owner-drawn controls draw themselves (reflection to the control's object).
        auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        CWnd* control = FromHandlePermanent(item->hwndItem);
        return control != nullptr && control->OnChildNotify(message, wParam, lParam, pResult);
    }
    if (entry == nullptr) return FALSE;
    *pResult = entry->call(*this, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed control keeps its behaviour only if its former procedure sees the message.
    // CallWindowProcW is needed because such a WNDPROC may be a special handle rather than a plain
    // function address.
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the id, the high word a control's notification: 0x030003E9 from a control
    // gives id 1001 and code 0x0300 (EN_CHANGE). An accelerator puts 1 in the high word and a menu
    // 0, hence the lParam test.
    UINT id = LOWORD(wParam);
    // Menus and accelerators (no control window) both send plain commands.
    int code = lParam == 0 ? CN_COMMAND : HIWORD(wParam);
    return OnCmdMsg(id, code, nullptr, nullptr);
}

const MessageMap& CWnd::ClassMessageMap() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised. The base is named by its function, which links this map to CCmdTarget's.
    static const MessageMap map(&CCmdTarget::ClassMessageMap,
                                {
                                    MapMessage<WM_NCDESTROY, &CWnd::OnNcDestroy>(),
                                    MapMessage<WM_ENDSESSION, &CWnd::OnEndSession>(),
                                });
    return map;
}

const MessageMap& CWnd::GetMessageMap() const { return ClassMessageMap(); }

LRESULT CWnd::Default() {
    const MSG* current = WindowAttachment::Current();
    // A handler called directly, outside a message of this window, has nothing to replay and gets
    // 0 rather than the handling of another window's message.
    if (current->hwnd == nullptr || current->hwnd != m_hWnd) return 0;
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

// ---- default handlers ----

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// The parameters are ignored in these handlers, since Default() uses the recorded ones: passing
// changed values to a base handler does not change the default handling.
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(HDC) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnMouseLeave() { Default(); }

void CWnd::OnEndSession(BOOL bEnding) {
    if (bEnding) lumeno::afx::ExitWithMainWnd(this);
}

// The main window's end is the application's end: its destruction posts the quit
// message, which ends the application's run loop.
void CWnd::OnNcDestroy() {
    // Only the release of the main window posts the quit message, so closing other windows leaves
    // the loop running. The 0 becomes m_msgCur.wParam and so the default exit code.
    if (lumeno::afx::ReleaseMainWnd(this)) ::PostQuitMessage(0);
    // Default() needs the window handle and the former procedure, so it runs before Detach;
    // PostNcDestroy comes last because it may delete the object.
    Default();
    WindowAttachment::Detach(*this);
    PostNcDestroy();
}

// ---- wrappers ----

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // Null equals HWND_TOP, so a null argument means the same as &wndTop: the window goes to the
    // top unless nFlags has SWP_NOZORDER.
    HWND insertAfter = pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, nFlags);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    MoveWindow(lpRect->left, lpRect->top, lumeno::afx::RectWidth(*lpRect),
               lumeno::afx::RectHeight(*lpRect), bRepaint);
}

void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

void CWnd::SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }

int CWnd::GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(std::u16string& text) const {
    // One unit more than the length makes room for the NUL: 5 characters need 6. The reported
    // length may exceed the real one, so the count the second call returns decides; 0, for no text
    // or a failure, gives an empty string.
    std::vector<WCHAR> buffer(static_cast<size_t>(GetWindowTextLength()) + 1);
    int length = GetWindowText(buffer.data(), static_cast<int>(buffer.size()));
    text.assign(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }

void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hrgnUpdate, UINT flags) {
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }

namespace {

BOOL ModifyStyleOf(HWND hWnd, int index, DWORD remove, DWORD add, UINT flags) {
    DWORD style = static_cast<DWORD>(::GetWindowLongW(hWnd, index));
    // Removal comes first, so a bit named in both masks ends up set: style 0x10 with remove 0x10
    // and add 0x30 gives 0x30.
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongW(hWnd, index, static_cast<LONG>(changed));
    // Some style changes show only once the frame is recalculated, which a caller asks for with
    // SWP_FRAMECHANGED. The zero position and size are ignored because of SWP_NOMOVE and
    // SWP_NOSIZE.
    if (flags != 0) {
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleOf(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleOf(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

BOOL CWnd::FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }

// After success the system owns hRgn: the caller must neither use nor delete it.
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

HMENU CWnd::GetMenu() const { return ::GetMenu(m_hWnd); }

BOOL CWnd::SetMenu(HMENU hMenu) { return ::SetMenu(m_hWnd, hMenu); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) {
    // Win32 itself would title the box "Error" for a null caption.
    if (lpszCaption == nullptr) lpszCaption = AfxGetAppName();
    return ::MessageBoxW(m_hWnd, lpszText, lpszCaption, nType);
}

CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
