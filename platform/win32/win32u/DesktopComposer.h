// Draws a desktop scene (DesktopScene.h) into one picture of the screen's size, with the
// drawing layer's own calls, as Windows 10 draws its parts: a dark taskbar with the start
// button, the tray icons and the clock; windows composed back to front with their regions
// and opacity (colour keys leave their key colour out); the balloon as a notification
// above the tray; popup menus with their items and separators; message boxes with
// caption, text and buttons ("확인", "취소", "예(Y)", "아니요(N)") centred on the screen.
//
// Thread: any (takes the GdiLock).
#pragma once

#include <vector>

#include "win32/win32u/DesktopScene.h"

namespace lumeno::win32 {

Bitmap ComposeDesktop(const DesktopScene& scene);

// Where the composer draws the parts a person clicks, on a screen of the given size, so
// that whoever shows the picture can tell what a click on it meant.
// The cells of `count` tray icons, in the order of the scene's icons.
std::vector<RECT> TrayIconCells(const RECT& taskbar, TaskbarEdge edge, int count);
struct MenuItemPlace {
    RECT rect;
    UINT_PTR id;
    bool enabled;
};
struct MenuPlaces {
    RECT box;
    std::vector<MenuItemPlace> items;  // separators left out
};
MenuPlaces MenuPlacesOf(const PopupMenuRecord& menu, int screenWidth, int screenHeight);
struct BoxButtonPlace {
    RECT rect;
    int answer;  // IDOK, IDYES …
};
struct BoxPlaces {
    RECT frame;
    SIZE text;
    std::vector<BoxButtonPlace> buttons;
};
BoxPlaces MessageBoxPlacesOf(const MessageBoxRecord& box, int screenWidth, int screenHeight);
// The clock's text for now, as the taskbar shows it ("오후 3:07\n2026-12-21").
std::u16string ClockText();

}  // namespace lumeno::win32
