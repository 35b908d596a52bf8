// The pictures of this process's desktop: the whole screen as its windows, taskbar, tray,
// balloon, menus and message boxes make it (DesktopComposer.h), and a top-level window's
// own picture (its surface with its children drawn in, whatever covers it).
//
// A balloon shows for kBalloonShowMs after Shell_NotifyIconW asked for it, on the layer
// clock.
//
// Thread: the UI thread.
#pragma once

#include <cstdint>
#include <optional>

#include "win32/win32u/DesktopScene.h"

namespace lumeno::win32 {

inline constexpr TimeMs kBalloonShowMs = 10000;

Bitmap DesktopPictureOfProcess();
// The same without this process's windows, menus and boxes.
Bitmap DesktopBackdropOfProcess();
// Nullopt for a handle that names no top-level window of this process.
std::optional<Bitmap> WindowPicture(HWND topLevel);
// A number that changes whenever this process's picture of the desktop may have changed —
// a window drawn on, moved, shown, hidden, raised, cut or blended otherwise, the tray, the
// clock's text, the balloon, a menu or a message box — and stays while nothing does. It is
// made from what the scene holds (the windows' surfaces by their drawing counts), so taking
// it costs no drawing.
std::uint64_t DesktopStampOfProcess();

}  // namespace lumeno::win32
