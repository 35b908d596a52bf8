#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {

void WindowTest::SetUp() {
    Clock::UseVirtual(1000);
    log.clear();
    answers.clear();
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &WindowTest::CALLBACK_Proc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClass;
    WNDCLASSW existing{};
    if (!GetClassInfoW(nullptr, kClass, &existing)) {
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    desktop.SetScreen(1920, 1080);
    desktop.SetTaskbar(TaskbarEdge::Bottom, 40);
}

void WindowTest::TearDown() {
    answers.clear();
    desktop.Reset();
    desktop.RunUntilIdle();
    log.clear();
    Clock::UseReal();
}

LRESULT WindowTest::CALLBACK_Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    log.push_back({h, m, w, l});
    auto it = answers.find(m);
    if (it != answers.end()) {
        if (auto r = it->second(h, m, w, l)) return *r;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND WindowTest::Make(DWORD style, DWORD exStyle, RECT r, HWND parent, const char16_t* text) {
    return CreateWindowExW(exStyle, kClass, text, style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, nullptr, nullptr, nullptr);
}

std::vector<UINT> WindowTest::Messages(HWND hwnd) const {
    std::vector<UINT> out;
    for (const Logged& l : log) {
        if (hwnd == nullptr || l.hwnd == hwnd) out.push_back(l.message);
    }
    return out;
}

std::string Name(UINT m) {
    static const std::map<UINT, const char*> names = {{WM_CREATE, "CREATE"},
                                                      {WM_DESTROY, "DESTROY"},
                                                      {WM_MOVE, "MOVE"},
                                                      {WM_SIZE, "SIZE"},
                                                      {WM_ACTIVATE, "ACTIVATE"},
                                                      {WM_SETFOCUS, "SETFOCUS"},
                                                      {WM_KILLFOCUS, "KILLFOCUS"},
                                                      {WM_SETTEXT, "SETTEXT"},
                                                      {WM_GETTEXT, "GETTEXT"},
                                                      {WM_PAINT, "PAINT"},
                                                      {WM_CLOSE, "CLOSE"},
                                                      {WM_ERASEBKGND, "ERASEBKGND"},
                                                      {WM_SHOWWINDOW, "SHOWWINDOW"},
                                                      {WM_SETCURSOR, "SETCURSOR"},
                                                      {WM_MOUSEACTIVATE, "MOUSEACTIVATE"},
                                                      {WM_GETMINMAXINFO, "GETMINMAXINFO"},
                                                      {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"},
                                                      {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"},
                                                      {WM_NCCREATE, "NCCREATE"},
                                                      {WM_NCDESTROY, "NCDESTROY"},
                                                      {WM_NCCALCSIZE, "NCCALCSIZE"},
                                                      {WM_NCHITTEST, "NCHITTEST"},
                                                      {WM_NCPAINT, "NCPAINT"},
                                                      {WM_NCACTIVATE, "NCACTIVATE"},
                                                      {WM_NCLBUTTONDOWN, "NCLBUTTONDOWN"},
                                                      {WM_NCMOUSEMOVE, "NCMOUSEMOVE"},
                                                      {WM_NCLBUTTONUP, "NCLBUTTONUP"},
                                                      {WM_COMMAND, "COMMAND"},
                                                      {WM_SYSCOMMAND, "SYSCOMMAND"},
                                                      {WM_TIMER, "TIMER"},
                                                      {WM_MOUSEMOVE, "MOUSEMOVE"},
                                                      {WM_LBUTTONDOWN, "LBUTTONDOWN"},
                                                      {WM_LBUTTONUP, "LBUTTONUP"},
                                                      {WM_RBUTTONDOWN, "RBUTTONDOWN"},
                                                      {WM_RBUTTONUP, "RBUTTONUP"},
                                                      {WM_SIZING, "SIZING"},
                                                      {WM_MOVING, "MOVING"},
                                                      {WM_CAPTURECHANGED, "CAPTURECHANGED"},
                                                      {WM_ENTERSIZEMOVE, "ENTERSIZEMOVE"},
                                                      {WM_EXITSIZEMOVE, "EXITSIZEMOVE"},
                                                      {WM_MOUSELEAVE, "MOUSELEAVE"},
                                                      {WM_ENTERMENULOOP, "ENTERMENULOOP"},
                                                      {WM_EXITMENULOOP, "EXITMENULOOP"},
                                                      {WM_INITMENUPOPUP, "INITMENUPOPUP"},
                                                      {WM_GETTEXTLENGTH, "GETTEXTLENGTH"},
                                                      {WM_USER, "USER"},
                                                      {WM_USER + 1, "USER+1"},
                                                      {WM_USER + 2, "USER+2"}};
    auto it = names.find(m);
    return it != names.end() ? it->second : "0x" + std::to_string(m);
}

std::vector<std::string> Names(const std::vector<UINT>& messages) {
    std::vector<std::string> out;
    for (UINT m : messages) out.push_back(Name(m));
    return out;
}

}  // namespace lumeno::win32::testing
