/*
 * Implements the menu calls on the process's menu table, with the UserLock held in each public
 * call. Menus are filled by AppendMenuW or built recursively from a resource template, and a
 * window refers to its menu bar by handle. TrackPopupMenu puts a copy of the items into
 * ModalAnswers and runs a modal loop until a choice is found there.
 */
#include "win32/win32u/Menus.h"

#include "win32/kernel32/WinError.h"
#include "win32/user32/ResourceTypes.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/MenuTable.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/ModalAnswers.h"
#include "win32/win32u/ResourceTable.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowPlacement.h"
#include "win32/win32u/WindowPositioner.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

namespace {

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;

Menu* FindMenu(HMENU menu) {
    Menu* m = MenuTable::Instance().Find(menu);
    if (m == nullptr) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

HMENU Build(const std::vector<MenuTemplateItem>& items, bool popup) {
    HMENU menu = MenuTable::Instance().Create(popup);
    for (const MenuTemplateItem& t : items) {
        MenuItem item;
        item.text = t.text;
        item.flags = t.flags & ~MF_POPUP;
        item.id = t.id;
        // Either sign makes a popup item, so a template item with MF_POPUP but no children still
        // gets an empty submenu of its own.
        if (!t.popup.empty() || (t.flags & MF_POPUP)) {
            item.flags |= MF_POPUP;
            item.submenu = Build(t.popup, true);
        }
        MenuTable::Instance().Find(menu)->items.push_back(std::move(item));
    }
    return menu;
}

// The search covers submenus, so a command in a nested popup can be chosen. Identifier 0 is
// refused because TrackPopupMenu uses 0 for a dismissed menu.
bool IsChoosable(HMENU menu, UINT id) {
    const MenuItem* item = MenuTable::Instance().Item(menu, id, false);
    return id != 0 && item != nullptr && !(item->flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// Neither moves nor resizes the window; SWP_FRAMECHANGED alone asks for the frame to be worked out
// again, since a menu bar takes space from the client area.
void ApplyFrameChange(HWND hwnd) {
    PositionWindow(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

HMENU CreateMenu() {
    UserLock lock;
    return MenuTable::Instance().Create(false);
}

HMENU CreatePopupMenu() {
    UserLock lock;
    return MenuTable::Instance().Create(true);
}

BOOL DestroyMenu(HMENU menu) {
    UserLock lock;
    if (!MenuTable::Instance().Destroy(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    UserLock lock;
    return MenuTable::Instance().IsMenu(menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
    UserLock lock;
    Menu* m = FindMenu(menu);
    if (m == nullptr) return FALSE;
    MenuItem item;
    item.flags = flags & (kStateBits | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP) {
        // With MF_POPUP the identifier argument carries the submenu's handle, and the item's own
        // id stays 0.
        item.submenu = reinterpret_cast<HMENU>(idNewItem);
        if (!MenuTable::Instance().IsMenu(item.submenu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
    } else {
        item.id = idNewItem;
    }
    if (!(flags & MF_SEPARATOR) && newItem != nullptr) item.text = newItem;
    m->items.push_back(std::move(item));
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int pos) {
    UserLock lock;
    const MenuItem* item =
        pos < 0 ? nullptr : MenuTable::Instance().Item(menu, static_cast<UINT>(pos), true);
    // Null stands both for a missing position and for an item that opens no submenu.
    return item != nullptr ? item->submenu : nullptr;
}

int GetMenuItemCount(HMENU menu) {
    UserLock lock;
    Menu* m = FindMenu(menu);
    return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int pos) {
    UserLock lock;
    const MenuItem* item =
        pos < 0 ? nullptr : MenuTable::Instance().Item(menu, static_cast<UINT>(pos), true);
    // A popup item has no command identifier and answers like a missing position.
    if (item == nullptr || item->submenu != nullptr) return static_cast<UINT>(-1);
    return static_cast<UINT>(item->id);
}

DWORD CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check) {
    UserLock lock;
    MenuItem* item = MenuTable::Instance().Item(menu, idCheckItem, (check & MF_BYPOSITION) != 0);
    if (item == nullptr) return static_cast<DWORD>(-1);
    const DWORD previous = item->flags & MF_CHECKED;
    // Only the check bit changes: flags 0x0009 (grayed and checked) with MF_UNCHECKED become
    // 0x0001, and 0x0008 is returned.
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable) {
    UserLock lock;
    MenuItem* item = MenuTable::Instance().Item(menu, idEnableItem, (enable & MF_BYPOSITION) != 0);
    if (item == nullptr) return -1;
    const BOOL previous = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
    // MF_ENABLED is 0, so enabling an item means clearing both bits. An item that was enabled
    // gives 0, which keeps -1 free for a missing one.
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

HMENU GetMenu(HWND hWnd) {
    UserLock lock;
    Window* w = WindowTable::Instance().Find(hWnd);
    return w != nullptr && !w->IsChild() ? w->menu : nullptr;
}

BOOL SetMenu(HWND hWnd, HMENU menu) {
    UserLock lock;
    Window* w = WindowTable::Instance().Find(hWnd);
    if (w == nullptr || w->IsChild() || w->thread != std::this_thread::get_id()) {
        // An unknown handle gets its own error; a child window or another thread's window is
        // refused as access denied.
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (menu != nullptr && !MenuTable::Instance().IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // The menu that was set before is not destroyed here; a caller that wants to free it must
    // fetch it with GetMenu first.
    w->menu = menu;
    ApplyFrameChange(hWnd);
    return TRUE;
}

HMENU LoadMenuW(HINSTANCE, LPCWSTR name) {
    UserLock lock;
    const ResourceEntry* e = ResourceTable::Instance().Find(RT_MENU, name);
    if (e == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Each load builds a new menu, so checking or graying items in one does not affect another.
    return Build(e->menu, false);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hWnd, const RECT*) {
    UserLock lock;
    Menu* m = FindMenu(menu);
    Window* owner = WindowTable::Instance().Find(hWnd);
    if (m == nullptr || owner == nullptr) {
        if (owner == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ModalAnswers& answers = ModalAnswers::Instance();
    PopupMenuRecord record;
    record.owner = hWnd;
    record.flags = flags;
    record.at = {x, y};
    // Copies of the top-level items, so the record stays valid if a handler changes or destroys
    // the menu while it is open.
    for (const MenuItem& item : m->items) record.items.push_back({item.id, item.text, item.flags});
    answers.menus.push_back(std::move(record));
    // An index and not a reference: a handler run below may open another menu, and adding its
    // record can move this one.
    const std::size_t index = answers.menus.size() - 1;

    // From here on handlers may destroy the owner or the menu, so the pointers m and owner are not
    // used again; only the handles are.
    Send(hWnd, WM_ENTERMENULOOP, TRUE, 0);
    Send(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    UINT chosen = 0;
    RunModalLoop([&] {
        auto choice = answers.TakeMenuChoice();
        if (!choice) return false;
        // Any answer ends the loop; one that cannot be chosen counts as 0, a dismissal.
        chosen = IsChoosable(menu, *choice) ? *choice : 0;
        return true;
    });
    answers.menus[index].chosen = chosen;
    answers.menus[index].open = false;
    if (WindowTable::Instance().Find(hWnd) != nullptr) Send(hWnd, WM_EXITMENULOOP, TRUE, 0);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // Posted and not sent, so the owner handles the command from its message loop, after
    // WM_EXITMENULOOP.
    if (chosen != 0 && !(flags & TPM_NONOTIFY))
        Post(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}
