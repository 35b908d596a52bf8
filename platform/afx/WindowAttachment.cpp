/*
 * Ties CWnd objects to window handles through state kept per thread. A Creation scope publishes
 * itself there; the hook picks it up when a window is announced, enters the object through Attach
 * and puts AfxWndProc in front of the window's own procedure, which Detach later puts back. An
 * object must be detached on the thread that attached it, since another thread's maps hold no
 * entry for it.
 */
#include "afx/WindowAttachment.h"

#include <memory>
#include <unordered_map>

#include "afx/CWnd.h"

namespace {

struct ThreadState {
    // Attached objects are borrowed and belong to their creators; the temporary ones below are
    // owned by the map.
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
    MSG current{};
    WindowAttachment::Creation* creation = nullptr;  // the innermost scope
    HHOOK hook = nullptr;                            // installed by the outermost scope
};

thread_local ThreadState state;

WNDPROC WindowProcOf(HWND hWnd) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
}

}  // namespace

CWnd* WindowAttachment::Find(HWND hWnd) {
    auto it = state.permanent.find(hWnd);
    return it == state.permanent.end() ? nullptr : it->second;
}

bool WindowAttachment::Attach(CWnd& wnd, HWND hWnd) {
    if (hWnd == nullptr || wnd.attached_ || state.permanent.contains(hWnd)) return false;
    state.permanent.emplace(hWnd, &wnd);
    wnd.m_hWnd = hWnd;
    wnd.attached_ = true;
    return true;
}

void WindowAttachment::Detach(CWnd& wnd) {
    // A temporary object has a handle but is not attached, so for it only the fields are reset.
    if (wnd.attached_) {
        state.permanent.erase(wnd.m_hWnd);
        // The old procedure goes back only while AfxWndProc is still the current one; otherwise a
        // procedure installed on top of it later would be cut out.
        if (wnd.m_pfnSuper != nullptr && IsWindow(wnd.m_hWnd) &&
            WindowProcOf(wnd.m_hWnd) == &AfxWndProc) {
            SetWindowLongPtrW(wnd.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd.m_pfnSuper));
        }
    }
    wnd.m_pfnSuper = nullptr;
    wnd.attached_ = false;
    wnd.m_hWnd = nullptr;
}

CWnd* WindowAttachment::Temporary(HWND hWnd) {
    // Indexing inserts an empty pointer for a new handle, so repeated calls give the same object
    // until DeleteTemporaries, which invalidates the pointers handed out.
    std::unique_ptr<CWnd>& wnd = state.temporary[hWnd];
    if (wnd == nullptr) {
        wnd = std::make_unique<CWnd>();
        wnd->m_hWnd = hWnd;
    }
    return wnd.get();
}

void WindowAttachment::DeleteTemporaries() { state.temporary.clear(); }

WindowAttachment::CurrentMessage::CurrentMessage(const MSG& message) : saved_(state.current) {
    state.current = message;
}

WindowAttachment::CurrentMessage::~CurrentMessage() { state.current = saved_; }

const MSG* WindowAttachment::Current() { return &state.current; }

WindowAttachment::Creation::Creation(CWnd& wnd) : wnd_(&wnd), outer_(state.creation) {
    state.creation = this;
    // Nested scopes share the outermost scope's hook; a second one would run CreationHook twice
    // for each window.
    if (outer_ == nullptr) {
        state.hook = SetWindowsHookExW(WH_CBT, &WindowAttachment::CreationHook, nullptr,
                                       GetCurrentThreadId());
    }
}

WindowAttachment::Creation::~Creation() {
    // Scopes must end in reverse order of creation, or this would bring back the wrong one.
    state.creation = outer_;
    if (outer_ == nullptr && state.hook != nullptr) {
        UnhookWindowsHookEx(state.hook);
        state.hook = nullptr;
    }
}

LRESULT WindowAttachment::CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    Creation* creation = state.creation;
    // An object already attached (a window created while its own one is made) refuses.
    if (code == HCBT_CREATEWND && creation != nullptr) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        CWnd& wnd = *creation->wnd_;
        if (Attach(wnd, hWnd)) {
            creation->attached_ = hWnd;
            WNDPROC proc = WindowProcOf(hWnd);
            // A class that already uses AfxWndProc leaves m_pfnSuper null, so Detach has nothing
            // to restore.
            if (proc != &AfxWndProc) {
                wnd.m_pfnSuper = proc;
                SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
            }
        }
    }
    return CallNextHookEx(state.hook, code, wParam, lParam);
}
