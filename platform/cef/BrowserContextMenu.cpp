/*
 * Carries a context menu from right click to command. Build makes the model, Show copies its items
 * and keeps the frame, Track runs the popup and hands back the choice with that frame, and
 * RunCommand offers it to the client. The shown items double as the "menu open" flag, which
 * Dismiss may clear while the popup is still waiting.
 */
#include "cef/BrowserContextMenu.h"

#include <utility>

#include "cef/BrowserWindow.h"
#include "cef/CefContextMenuParams.h"
#include "cef/CefRefCounted.h"

namespace lumeno::cef {
namespace {

class MenuParams final : public CefContextMenuParams, public CefRefCounted {};

}  // namespace

CefRefPtr<CefMenuModel> BrowserContextMenu::Build(CefRefPtr<CefBrowser> browser,
                                                  const CefRefPtr<CefClient>& client,
                                                  CefRefPtr<CefFrame> frame) {
    CefRefPtr<CefMenuModel> model = new CefMenuModel;
    model->AddItem(kReloadCommand, "Reload");
    if (client) {
        if (auto handler = client->GetContextMenuHandler()) {
            handler->OnBeforeContextMenu(browser, frame, new MenuParams, model);
        }
    }
    return model;
}

void BrowserContextMenu::Show(CefMenuModel& model, CefRefPtr<CefFrame> frame) {
    // Comes before the empty check, so that an empty model also takes down the previous menu.
    Dismiss();
    if (model.GetCount() == 0) return;
    std::vector<Item> items;
    for (std::size_t i = 0; i < model.GetCount(); ++i) {
        items.push_back({model.GetCommandIdAt(i), model.GetLabelAt(i).ToString16()});
    }
    shown_ = std::move(items);
    frame_ = std::move(frame);
}

std::optional<BrowserContextMenu::Choice> BrowserContextMenu::Track(HWND window,
                                                                    POINT clientPoint) {
    if (!shown_) return std::nullopt;
    std::vector<BrowserWindow::MenuEntry> entries;
    // The popup gets its own copies, because shown_ may be reset while it runs.
    for (const Item& item : *shown_) entries.push_back({item.commandId, item.label});
    const int chosen = BrowserWindow::RunPopupMenu(window, clientPoint, entries);
    // Messages are handled while the popup waits, so Dismiss may have run; a choice made from a
    // dismissed menu is dropped.
    if (!shown_) return std::nullopt;
    shown_.reset();
    CefRefPtr<CefFrame> frame = std::exchange(frame_, nullptr);
    // The menu is already closed at this point, so a dismissal by the user also leaves nothing
    // shown.
    if (chosen == 0) return std::nullopt;
    return Choice{chosen, std::move(frame)};
}

void BrowserContextMenu::Dismiss() {
    shown_.reset();
    frame_ = nullptr;
}

bool BrowserContextMenu::RunCommand(CefRefPtr<CefBrowser> browser,
                                    const CefRefPtr<CefClient>& client, CefRefPtr<CefFrame> frame,
                                    int commandId) {
    bool handled = false;
    if (client) {
        if (auto handler = client->GetContextMenuHandler()) {
            handled = handler->OnContextMenuCommand(browser, frame, new MenuParams, commandId, 0);
        }
    }
    // Id 102 left unhandled gives true; 102 handled by the client, or any other id, gives false.
    return !handled && commandId == kReloadCommand;
}

}  // namespace lumeno::cef
