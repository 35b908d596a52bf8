/*
 * Keeps menus in a map from handle value to item list. Handles come from a counter that only
 * counts up, so the handle of a destroyed menu is not soon reused. Submenus are entries of the
 * same map, linked by handle, so destruction and the search by identifier recurse.
 */
#include "win32/win32u/MenuTable.h"

namespace lumeno::win32 {

MenuTable& MenuTable::Instance() {
    static MenuTable* table = new MenuTable;
    return *table;
}

HMENU MenuTable::Create(bool popup) {
    next_ += 0x10;
    menus_[next_].popup = popup;
    return reinterpret_cast<HMENU>(next_);
}

Menu* MenuTable::Find(HMENU handle) {
    auto it = menus_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == menus_.end() ? nullptr : &it->second;
}

bool MenuTable::Destroy(HMENU handle) {
    auto it = menus_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == menus_.end()) return false;
    std::vector<HMENU> submenus;
    for (const MenuItem& item : it->second.items) {
        if (item.submenu != nullptr) submenus.push_back(item.submenu);
    }
    // Erased before its submenus, so a menu that holds itself ends the recursion: the second
    // Destroy finds nothing.
    menus_.erase(it);
    for (HMENU sub : submenus) Destroy(sub);
    return true;
}

MenuItem* MenuTable::Item(HMENU handle, UINT which, bool byPosition) {
    Menu* menu = Find(handle);
    if (menu == nullptr) return nullptr;
    if (byPosition) return which < menu->items.size() ? &menu->items[which] : nullptr;
    // This menu's own commands win over equal identifiers in its submenus.
    for (MenuItem& item : menu->items) {
        if (item.submenu == nullptr && item.id == which) return &item;
    }
    for (MenuItem& item : menu->items) {
        if (item.submenu == nullptr) continue;
        if (MenuItem* found = Item(item.submenu, which, false)) return found;
    }
    return nullptr;
}

}  // namespace lumeno::win32
