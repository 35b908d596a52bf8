// The calling thread's handle map (window → attached object, and the temporary objects
// of CWnd::FromHandle), the message being handled, and the attachment of an object to the
// window CreateWindowExW is making for it.
//
// Creation: while a Creation scope lives, the next window the thread creates is attached
// to the scope's object when the window manager announces it (the computer-based-training
// hook's HCBT_CREATEWND, before the window's first message), and subclassed with
// AfxWndProc when its class has another window procedure. Scopes nest: a window created
// from inside another's creation messages gets its own scope.
//
// Thread: everything here is per thread; only the UI thread makes windows.
#pragma once

#include "win32/Windows.h"

class CWnd;

class WindowAttachment {
public:
    static CWnd* Find(HWND hWnd);
    // Enters `wnd` as the object of `hWnd`; fails when either is attached already.
    static bool Attach(CWnd& wnd, HWND hWnd);
    // Takes `wnd` out of the map, restoring the window procedure it subclassed when the
    // window lives on; clears m_hWnd.
    static void Detach(CWnd& wnd);

    static CWnd* Temporary(HWND hWnd);
    static void DeleteTemporaries();

    // The message the innermost AfxWndProc on this thread is handling, for the scope's life.
    class CurrentMessage {
    public:
        explicit CurrentMessage(const MSG& message);
        ~CurrentMessage();
        CurrentMessage(const CurrentMessage&) = delete;
        CurrentMessage& operator=(const CurrentMessage&) = delete;

    private:
        MSG saved_;
    };
    static const MSG* Current();

    class Creation {
    public:
        explicit Creation(CWnd& wnd);
        ~Creation();
        Creation(const Creation&) = delete;
        Creation& operator=(const Creation&) = delete;

        // The window the object was attached to, or null if none was announced.
        HWND AttachedWindow() const { return attached_; }

    private:
        friend class WindowAttachment;
        CWnd* wnd_;
        HWND attached_ = nullptr;
        Creation* outer_;
    };

private:
    static LRESULT CreationHook(int code, WPARAM wParam, LPARAM lParam);
};
