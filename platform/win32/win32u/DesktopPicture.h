// The pictures of this process's desktop: the whole screen as its windows, taskbar, tray,
// balloon, menus and message boxes make it (DesktopComposer.h), and a top-level window's
// own picture (its surface with its children drawn in, whatever covers it).
//
// A balloon shows for kBalloonShowMs after Shell_NotifyIconW asked for it, on the layer
// clock.
//
// Thread: the UI thread.
#pragma once

#include <optional>

#include "win32/win32u/DesktopScene.h"

namespace lumeno::win32 {

inline constexpr TimeMs kBalloonShowMs = 10000;

Bitmap DesktopPictureOfProcess();
// The same without this process's windows, menus and boxes.
Bitmap DesktopBackdropOfProcess();
// Nullopt for a handle that names no top-level window of this process.
std::optional<Bitmap> WindowPicture(HWND topLevel);

}  // namespace lumeno::win32
