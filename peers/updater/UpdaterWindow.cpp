/*
 * Joins the arguments into a title, shows one window with it and pumps messages until WM_DESTROY
 * posts the quit message that ends the loop.
 */
#include "UpdaterWindow.h"

#include "win32/kernel32/Utf8Convert.h"

std::u16string UpdaterWindow::Title(const std::vector<std::string>& arguments) {
    std::string title;
    // The blank goes in only once the title has text: "a", "b" gives "a b", while a leading empty
    // argument adds nothing.
    for (const std::string& argument : arguments) title += (title.empty() ? "" : " ") + argument;
    return lumeno::win32::Utf16FromUtf8(title);
}

int UpdaterWindow::Run(const std::u16string& title) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &UpdaterWindow::WindowProc;
    windowClass.lpszClassName = kClass;
    if (RegisterClassW(&windowClass) == 0) return 3;
    HWND window = CreateWindowExW(0, kClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300,
                                  300, 420, 120, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) return 3;
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 on an error, so testing for > 0 ends the loop on
    // both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

LRESULT UpdaterWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
