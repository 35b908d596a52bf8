/*
 * Implements the browser's window and the page view that fills it as its child. The outer window
 * reports size, close and destruction to an Owner kept in its user data; the page view finds the
 * same owner through its parent and offers it input first. The page keeps its own content in its
 * user data and paints either a picture or the title and address. The Show functions only store
 * new content and invalidate the page; the drawing happens in WM_PAINT.
 */
#include "cef/BrowserWindow.h"

#include "cef/PageInput.h"
#include "win32/Windows.h"
#include "win32/gdi32/GdiLock.h"

namespace lumeno::cef {
namespace {

// Null until Create has stored the owner and again after Detach, so callers must check.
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
            // Returning 0 here keeps the window alive; otherwise DefWindowProcW answers WM_CLOSE
            // by destroying it.
            if (auto* owner = OwnerOf(window); owner && !owner->OnWindowClose()) return 0;
            break;
        case WM_DESTROY:
            if (auto* owner = OwnerOf(window)) {
                // The link is cut before the callback, so neither later messages of this window
                // nor those of its page reach an owner that ends its life there.
                BrowserWindow::Detach(window);
                owner->OnWindowDestroyed();
            }
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// What a page's view shows; the view owns it (GWLP_USERDATA) until WM_NCDESTROY.
struct PageContent {
    HBITMAP picture = nullptr;
    std::u16string address;
    std::u16string title;
    ~PageContent() {
        if (picture != nullptr) DeleteObject(picture);
    }
};

PageContent* ContentOf(HWND page) {
    return reinterpret_cast<PageContent*>(GetWindowLongPtrW(page, GWLP_USERDATA));
}

// Takes the window's topmost child for the page; null when there is no child.
PageContent* PageOf(HWND window) {
    HWND page = GetWindow(window, GW_CHILD);
    return page != nullptr ? ContentOf(page) : nullptr;
}

void PaintPicture(HDC dc, HBITMAP picture) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, picture);
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    // Drawn pixel for pixel from the top left corner, without scaling.
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    // The bitmap must leave the memory context, as a bitmap can't be deleted while it is selected
    // into one.
    SelectObject(source, previous);
    DeleteDC(source);
}

void PaintAddressAndTitle(HDC dc, const RECT& client, const PageContent& content) {
    SetBkMode(dc, TRANSPARENT);
    // A negative height asks for a character height, here 12 units, rather than a line height.
    HFONT small =
        CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Segoe UI");
    HFONT large =
        CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Segoe UI");
    HGDIOBJ previous = SelectObject(dc, large);
    // In a client area 400 wide the text runs from 12 to 388, and a longer title ends in an
    // ellipsis.
    RECT title{12, 12, client.right - 12, 34};
    DrawTextW(dc, content.title.c_str(), -1, &title, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, small);
    SetTextColor(dc, RGB(96, 96, 96));
    RECT address{12, 38, client.right - 12, 56};
    // Without DT_NOPREFIX the "&" in an address such as "?a=1&b=2" would vanish and underline the
    // next letter.
    DrawTextW(dc, content.address.c_str(), -1, &address,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The fonts have to be out of the context before they are deleted.
    SelectObject(dc, previous);
    DeleteObject(small);
    DeleteObject(large);
}

LRESULT PageWindowProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // While Create is still making the page the parent has no owner yet, so those messages skip
    // the input handling.
    if (BrowserWindow::Owner* owner = OwnerOf(GetParent(page))) {
        if (PageInput::Handle(page, owner->InputHost(), message, wParam, lParam)) return 0;
    }
    switch (message) {
        case WM_NCCREATE:
            // The content must exist before the page is shown anything; the message still goes on
            // to DefWindowProcW, whose result lets creation continue.
            SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PageContent));
            break;
        case WM_NCDESTROY:
            delete ContentOf(page);
            // Cleared so that a later lookup finds null and not the deleted content.
            SetWindowLongPtrW(page, GWLP_USERDATA, 0);
            break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(page, &ps);
            RECT client{};
            GetClientRect(page, &client);
            // The whole area is filled first, because a picture may be smaller than the page.
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            if (const PageContent* content = ContentOf(page)) {
                // A picture wins over the text; with neither, the page stays white.
                if (content->picture != nullptr) {
                    PaintPicture(dc, content->picture);
                } else if (!content->address.empty() || !content->title.empty()) {
                    PaintAddressAndTitle(dc, client, *content);
                }
            }
            EndPaint(page, &ps);
            return 0;
        }
    }
    return DefWindowProcW(page, message, wParam, lParam);
}

void RegisterClasses() {
    WNDCLASSW known{};
    // Both classes are registered together, so finding the first one means this has been done
    // before.
    if (GetClassInfoW(nullptr, BrowserWindow::kClassName, &known)) return;
    WNDCLASSW browser{};
    browser.lpfnWndProc = &BrowserWindowProc;
    // A system colour stands in for a brush handle as its index plus one, which keeps index 0
    // apart from "no brush".
    browser.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1));
    browser.lpszClassName = BrowserWindow::kClassName;
    RegisterClassW(&browser);
    WNDCLASSW page{};
    page.lpfnWndProc = &PageWindowProc;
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
    // Stored last, so the owner gets no callbacks from messages sent during creation. The window
    // only borrows the owner, which must stay alive until Detach or OnWindowDestroyed.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&owner));
    return window;
}

void BrowserWindow::Detach(HWND window) { SetWindowLongPtrW(window, GWLP_USERDATA, 0); }

void BrowserWindow::FocusPage(HWND window) {
    HWND page = GetWindow(window, GW_CHILD);
    if (page != nullptr && GetFocus() != page) SetFocus(page);
}

HWND BrowserWindow::RootOf(HWND window) {
    // The style is tested as well because GetParent also returns the owner of a popup window, and
    // the walk must stop at the popup itself.
    while ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) && GetParent(window)) {
        window = GetParent(window);
    }
    return window;
}

void BrowserWindow::ShowPicture(HWND window, win32::Bitmap picture) {
    PageContent* content = PageOf(window);
    if (content == nullptr) return;
    // The content owns its bitmap handle, so the previous one is freed before being replaced.
    if (content->picture != nullptr) DeleteObject(content->picture);
    {
        // The lock covers only the entry into the object table and is released before the repaint
        // request.
        win32::GdiLock lock;
        content->picture = win32::GdiObjects::Instance().AddBitmap(std::move(picture));
    }
    // No erase is needed, as WM_PAINT fills the whole page itself.
    InvalidateRect(GetWindow(window, GW_CHILD), nullptr, FALSE);
}

void BrowserWindow::ShowAddressAndTitle(HWND window, const std::u16string& address,
                                        const std::u16string& title) {
    PageContent* content = PageOf(window);
    if (content == nullptr) return;
    // Once a picture has been set these are stored but not drawn.
    content->address = address;
    content->title = title;
    InvalidateRect(GetWindow(window, GW_CHILD), nullptr, FALSE);
}

int BrowserWindow::RunPopupMenu(HWND window, POINT clientPoint,
                                const std::vector<MenuEntry>& items) {
    HMENU menu = CreatePopupMenu();
    // Callers see the same 0 as for a menu closed without a choice.
    if (!menu) return 0;
    for (const MenuEntry& item : items) {
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.commandId), item.label.c_str());
    }
    POINT at = clientPoint;
    // TrackPopupMenu expects screen coordinates.
    ClientToScreen(window, &at);
    // TPM_RETURNCMD makes the call wait and return the chosen id, and TPM_NONOTIFY keeps the
    // window from getting menu messages for it.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                      at.y, 0, window, nullptr);
    // The menu belongs to no window, so nothing else would free it.
    DestroyMenu(menu);
    return chosen;
}

}  // namespace lumeno::cef
