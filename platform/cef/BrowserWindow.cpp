#include "cef/BrowserWindow.h"

#include "win32/Windows.h"

namespace lumeno::cef {
namespace {

BrowserWindow::Owner* OwnerOf(HWND window) {
    return reinterpret_cast<BrowserWindow::Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            if (HWND page = GetWindow(window, GW_CHILD)) {
                MoveWindow(page, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            }
            if (auto* owner = OwnerOf(window))
                owner->OnWindowResized(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_CLOSE:
            if (auto* owner = OwnerOf(window); owner && !owner->OnWindowClose()) return 0;
            break;
        case WM_DESTROY:
            if (auto* owner = OwnerOf(window)) {
                BrowserWindow::Detach(window);
                owner->OnWindowDestroyed();
            }
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses() {
    WNDCLASSW known{};
    if (GetClassInfoW(nullptr, BrowserWindow::kClassName, &known)) return;
    WNDCLASSW browser{};
    browser.lpfnWndProc = &BrowserWindowProc;
    browser.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1));
    browser.lpszClassName = BrowserWindow::kClassName;
    RegisterClassW(&browser);
    WNDCLASSW page{};
    page.lpfnWndProc = &DefWindowProcW;
    page.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1));
    page.lpszClassName = BrowserWindow::kPageClassName;
    RegisterClassW(&page);
}

}  // namespace

HWND BrowserWindow::Create(const CefWindowInfo& info, Owner& owner) {
    RegisterClasses();
    HWND window = CreateWindowExW(info.ex_style, kClassName, info.window_name.c_str(), info.style,
                                  info.x, info.y, info.width, info.height, info.parent_window,
                                  nullptr, nullptr, nullptr);
    if (!window) return nullptr;
    RECT client{};
    GetClientRect(window, &client);
    CreateWindowExW(0, kPageClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                    client.bottom, window, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&owner));
    return window;
}

void BrowserWindow::Detach(HWND window) { SetWindowLongPtrW(window, GWLP_USERDATA, 0); }

HWND BrowserWindow::RootOf(HWND window) {
    while ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) && GetParent(window)) {
        window = GetParent(window);
    }
    return window;
}

int BrowserWindow::RunPopupMenu(HWND window, POINT clientPoint,
                                const std::vector<MenuEntry>& items) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    for (const MenuEntry& item : items) {
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.commandId), item.label.c_str());
    }
    POINT at = clientPoint;
    ClientToScreen(window, &at);
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                      at.y, 0, window, nullptr);
    DestroyMenu(menu);
    return chosen;
}

}  // namespace lumeno::cef
