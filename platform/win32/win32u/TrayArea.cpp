/*
 * Holds the one tray area, created on first use and never deleted, and searches its icons
 * linearly.
 */
#include "win32/win32u/TrayArea.h"

namespace lumeno::win32 {

TrayArea& TrayArea::Instance() {
    static TrayArea* area = new TrayArea;
    return *area;
}

// The result points into the icons vector, so adding or removing icons can invalidate it.
TrayIcon* TrayArea::Find(HWND owner, UINT id) {
    for (TrayIcon& icon : icons) {
        if (icon.owner == owner && icon.id == id) return &icon;
    }
    return nullptr;
}

}  // namespace lumeno::win32
