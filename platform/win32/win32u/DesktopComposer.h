// Draws a desktop scene (DesktopScene.h) into one picture of the screen's size, with the
// drawing layer's own calls, as Windows 10 draws its parts: a dark taskbar with the start
// button, the tray icons and the clock; windows composed back to front with their regions
// and opacity (colour keys leave their key colour out); the balloon as a notification
// above the tray; popup menus with their items and separators; message boxes with
// caption, text and buttons ("확인", "취소", "예(Y)", "아니요(N)") centred on the screen.
//
// Thread: any (takes the GdiLock).
#pragma once

#include "win32/win32u/DesktopScene.h"

namespace lumeno::win32 {

Bitmap ComposeDesktop(const DesktopScene& scene);
// The clock's text for now, as the taskbar shows it ("오후 3:07\n2026-12-21").
std::u16string ClockText();

}  // namespace lumeno::win32
