// A browser's context menu, the same for every backend: a right click builds the engine's
// model (its own item, reload), the client changes it (OnBeforeContextMenu), and what is
// left stays shown until an item is chosen or the menu is dismissed; the chosen item goes
// to the client (OnContextMenuCommand), and the engine carries out its own item when the
// client leaves it.
//
// Thread: UI thread; the client is called from the backend's own work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cef/CefBrowser.h"
#include "cef/CefClient.h"
#include "cef/CefFrame.h"
#include "cef/CefMenuModel.h"
#include "cef/CefRefPtr.h"
#include "win32/WinTypes.h"

namespace lumeno::cef {

class BrowserContextMenu {
public:
    // The engine's own item, carried out when the client does not.
    static constexpr int kReloadCommand = 102;

    struct Item {
        int commandId;
        std::u16string label;
        bool operator==(const Item&) const = default;
    };

    // The model for a right click in `frame`, as the client leaves it. The client may close
    // the browser meanwhile: look before showing.
    static CefRefPtr<CefMenuModel> Build(CefRefPtr<CefBrowser> browser,
                                         const CefRefPtr<CefClient>& client,
                                         CefRefPtr<CefFrame> frame);
    // Shows the model's items for `frame` in place of any menu shown; none when it is empty.
    void Show(CefMenuModel& model, CefRefPtr<CefFrame> frame);
    struct Choice {
        int commandId;
        CefRefPtr<CefFrame> frame;  // the one the menu was shown for
    };
    // Shows the menu as the desktop's popup menu over `window` at `clientPoint` and waits
    // (BrowserWindow::RunPopupMenu) for the desktop's user; the menu closes. The item chosen,
    // to run from the backend's work (RunCommand); nullopt when the menu is dismissed, when
    // none is shown, or when it was dismissed meanwhile (the document changed).
    std::optional<Choice> Track(HWND window, POINT clientPoint);
    void Dismiss();
    // The items shown; none while no menu is open.
    const std::optional<std::vector<Item>>& Shown() const { return shown_; }

    // Gives a chosen item to the client; true when the client left the engine's reload to
    // the engine.
    static bool RunCommand(CefRefPtr<CefBrowser> browser, const CefRefPtr<CefClient>& client,
                           CefRefPtr<CefFrame> frame, int commandId);

private:
    std::optional<std::vector<Item>> shown_;
    CefRefPtr<CefFrame> frame_;
};

}  // namespace lumeno::cef
