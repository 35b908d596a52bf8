// The window the engine makes for a browser, the same for every backend: class
// "CefBrowserWindow", made as the browser's CefWindowInfo says (a child of a program
// window, or a top-level window for popups), holding one child window — the page's view,
// class "CefPageWindow" — that always fills its client area.
//
// Its owner (the backend's browser) hears when the window is asked to close and when it
// is destroyed, whoever destroys it (the program destroying the parent, for instance).
//
// The page's view passes the desktop's mouse and keyboard input on to the browser's host
// (PageInput.h), so a person's clicks, wheel and typing reach the page.
//
// The page's view paints what the backend gives it, as a browser paints its page into its
// window: the page's own picture (ShowPicture, the Chromium engine's frames, drawn at the
// view's corner over white) or, from a backend that draws no pages, a plain picture of
// the page's address and title (ShowAddressAndTitle).
//
// Thread: UI thread. Owner calls come from inside the window's messages.
#pragma once

#include <string>
#include <vector>

#include "cef/CefBrowserHost.h"
#include "cef/CefWindowInfo.h"
#include "win32/WinTypes.h"
#include "win32/gdi32/GdiObjects.h"

namespace lumeno::cef {

class BrowserWindow {
public:
    static constexpr const char16_t* kClassName = u"CefBrowserWindow";
    static constexpr const char16_t* kPageClassName = u"CefPageWindow";

    class Owner {
    public:
        // WM_CLOSE reached the window: true lets it be destroyed, false keeps it.
        virtual bool OnWindowClose() = 0;
        // WM_DESTROY: the window is going; no more calls follow.
        virtual void OnWindowDestroyed() = 0;
        // WM_SIZE: the window's client area (which the page's view fills) is now
        // `width` x `height`; both 0 while it is minimised.
        virtual void OnWindowResized(int /*width*/, int /*height*/) {}
        // Where the page's view hands the desktop's mouse and keyboard input (PageInput.h).
        virtual CefBrowserHost& InputHost() = 0;

    protected:
        ~Owner() = default;
    };

    // Null when the window system refuses the window (a child without a parent window,
    // for instance).
    static HWND Create(const CefWindowInfo& info, Owner& owner);
    // The owner stops hearing from `window`, which stays as it is.
    static void Detach(HWND window);
    // The page's view of `window` (a browser's window) takes the desktop's keyboard focus,
    // so the keys typed reach the browser's host (PageInput.h).
    static void FocusPage(HWND window);
    // The window at the top of `window`'s parent chain; `window` itself when top-level.
    static HWND RootOf(HWND window);
    // What the page's view of `window` (a browser's window) shows from now on; it repaints.
    static void ShowPicture(HWND window, win32::Bitmap picture);
    static void ShowAddressAndTitle(HWND window, const std::u16string& address,
                                    const std::u16string& title);

    struct MenuEntry {
        int commandId;
        std::u16string label;
    };
    // A page's context menu as the desktop shows menus: a popup menu over `window` at
    // `clientPoint`, which waits as TrackPopupMenu does (the thread's messages and the
    // engine's work go on) until the desktop's user — a person with the control tool, or
    // a test through the desktop's control — chooses an item or dismisses it. The chosen
    // command, or 0 when dismissed or when no menu could be shown.
    static int RunPopupMenu(HWND window, POINT clientPoint, const std::vector<MenuEntry>& items);
};

}  // namespace lumeno::cef
