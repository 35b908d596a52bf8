// The process's menus: handles to item lists, popup submenus owned by the item that holds
// them. Destroying a menu destroys its submenus.
//
// Thread: guarded by the UserLock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct MenuItem {
    UINT flags = 0;  // MF_ bits: separator, popup, grayed, disabled, checked
    UINT_PTR id = 0;
    HMENU submenu = nullptr;
    std::u16string text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

class MenuTable {
public:
    static MenuTable& Instance();

    HMENU Create(bool popup);
    Menu* Find(HMENU handle);
    bool IsMenu(HMENU handle) { return Find(handle) != nullptr; }
    bool Destroy(HMENU handle);
    // The item by command identifier (searched through submenus) or by position.
    MenuItem* Item(HMENU handle, UINT which, bool byPosition);

private:
    MenuTable() = default;
    std::map<std::uintptr_t, Menu> menus_;
    std::uintptr_t next_ = 0x00020000;
};

}  // namespace lumeno::win32
