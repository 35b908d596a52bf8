// The window object: a C++ object attached to one window, which receives that window's
// messages through its message map and then its overridable DefWindowProc.
//
// Attachment: Create/CreateEx attach the object to its window before the window's first
// message (WM_GETMINMAXINFO, WM_NCCREATE), so every message of the creation reaches the
// object; the window is subclassed when its class has another window procedure, and
// DefWindowProc then calls that procedure. The object stays attached until WM_NCDESTROY,
// whose handling (OnNcDestroy) detaches it and then calls PostNcDestroy — the last call
// the object gets for its window. Objects that own themselves (top-level popups) delete
// themselves there; the default does nothing. A class that maps WM_NCDESTROY itself must
// end its handler with its base's OnNcDestroy.
//
// Dispatch of one message (AfxWndProc → WindowProc): OnWndMsg offers WM_COMMAND to
// OnCommand (command routing through OnCmdMsg) and every other message to the message map
// of the object's class and its bases; a message nobody maps goes to DefWindowProc.
// Handlers get their parameters cracked (see afx/MessageHandlers.h); to get the default
// handling they call the base class's handler of the same name, or Default(), which hands
// the message being handled, with its original parameters, to DefWindowProc.
//
// FromHandle gives the attached object of a window or, for a window without one, a
// temporary object that is valid until the application's next idle time (CWinApp::OnIdle).
//
// End of the session: every window agrees to it (WM_QUERYENDSESSION, DefWindowProc's
// TRUE); the application's main window shuts the application down (ExitInstance) on
// WM_ENDSESSION when the session ends, since the process may end right after it.
//
// Thread: the UI thread only; the handle map is the calling thread's. Destroying the
// window (DestroyWindow, or WM_CLOSE's default handling) may delete a self-owning object:
// callers must not touch the object afterwards.
#pragma once

#include <string>

#include "afx/CCmdTarget.h"
#include "win32/Windows.h"

struct CCreateContext;

class CWnd : public CCmdTarget {
public:
    CWnd();
    // Destroying an object whose window still exists destroys the window (detached first,
    // so the window's last messages no longer reach a half-destroyed object).
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    // The window; for a temporary or detached object the handle it stands for, or null.
    // Not callable through a null pointer, which C++ leaves undefined.
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object attached to `hWnd`, else a temporary one (see above); null for null.
    static CWnd* FromHandle(HWND hWnd);
    // The object attached to `hWnd`, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Deletes the temporary objects FromHandle made (the application calls it when idle).
    static void DeleteTempMap();
    // Attaches this object to an existing window (fails if either is attached already).
    BOOL Attach(HWND hWnd);
    // Detaches the object from its window and returns the window.
    HWND Detach();

    // Insert-after values for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Creation. PreCreateWindow may change every creation parameter; returning FALSE
    // stops the creation. Create makes a child window (WS_CHILD is added). On every
    // failure after PreCreateWindow was called the object gets PostNcDestroy once, as a
    // destroyed window would give it; a self-owning object is gone when they return FALSE.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName,
                          DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                          HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName,
                          DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                          LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Message handling (see above).
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification the parent received about this control (WM_DRAWITEM), handed back to
    // the control's object; TRUE when handled, with the parent's result in *pResult.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void PostNcDestroy();

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

    // Wrappers of the Win32 calls of the same name on this window.
    BOOL ShowWindow(int nCmdShow);
    void UpdateWindow();
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    void SetWindowText(LPCWSTR lpszString);
    int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(std::u16string& text) const;
    int GetWindowTextLength() const;
    void Invalidate(BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    CWnd* SetFocus();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Removes `dwRemove` and adds `dwAdd` to the (extended) style; with `nFlags`, applies
    // the change with SetWindowPos(SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER |
    // SWP_NOACTIVATE | nFlags). Returns whether the style changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL SetForegroundWindow();
    BOOL FlashWindow(BOOL bInvert);
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
    // The window's menu bar, or null. SetMenu(nullptr) detaches it: the window no longer
    // destroys it, and whoever holds it (a frame's m_hMenuDefault) frees it.
    HMENU GetMenu() const;
    BOOL SetMenu(HMENU hMenu);
    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    // A message box owned by this window; a null caption is the application's name.
    int MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption = nullptr, UINT nType = MB_OK);

    static CWnd* GetDesktopWindow();

protected:
    // Default handling of the message being handled (see above).
    LRESULT Default();

    // Default handlers, for derived handlers to call: each hands the current message to
    // Default(), except OnNcDestroy (see above and in its definition).
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);
    void OnSizing(UINT fwSide, LPRECT pRect);
    void OnMoving(UINT fwSide, LPRECT pRect);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnClose();
    void OnPaint();
    BOOL OnEraseBkgnd(HDC hDC);
    void OnNcPaint();
    BOOL OnNcActivate(BOOL bActive);
    void OnSetFocus(CWnd* pOldWnd);
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnMouseMove(UINT nFlags, POINT point);
    void OnLButtonDown(UINT nFlags, POINT point);
    void OnLButtonUp(UINT nFlags, POINT point);
    void OnMouseLeave();
    void OnNcDestroy();
    // The main window's end of the session runs ExitInstance (see above).
    void OnEndSession(BOOL bEnding);

private:
    explicit CWnd(HWND insertAfter);
    friend class WindowAttachment;

    // The window procedure the window had before it was subclassed, or null.
    WNDPROC m_pfnSuper = nullptr;
    // Whether the object is in the handle map as its window's object.
    bool attached_ = false;
};

// The class library's window procedure: finds the window's object and lets it handle
// the message (see CWnd). Windows without an object get DefWindowProcW.
LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
