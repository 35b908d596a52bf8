// What a picture of the desktop shows: the screen, the taskbar with the tray icons and a
// clock, the windows back to front (each its picture at its place, cut by its region,
// blended by its opacity), then the balloon, open menus and open message boxes. A process
// builds the scene of its own windows (DesktopPicture.h); the control tool builds one from
// every process of the session.
//
// Thread: plain data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/user32/WinUserTypes.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/ModalAnswers.h"

namespace lumeno::win32 {

struct SceneWindow {
    const Bitmap* picture = nullptr;  // the window's surface, window coordinates
    RECT rect{};                      // screen
    bool hasRegion = false;
    std::vector<RECT> region;  // window coordinates
    BYTE alpha = 255;
    bool colorKeyed = false;
    COLORREF colorKey = 0;
};

struct SceneBalloon {
    std::u16string title;
    std::u16string text;
};

struct DesktopScene {
    int width = 0;
    int height = 0;
    // When set: the picture under the windows instead of the background, taskbar, tray and
    // balloon (the control tool's scene of several processes over one process's backdrop).
    const Bitmap* backdrop = nullptr;
    RECT taskbar{};
    TaskbarEdge edge = TaskbarEdge::Bottom;
    std::vector<const Bitmap*> trayIcons;  // left to right; null: an icon without picture
    std::u16string clock;                  // the taskbar clock's text, lines split by \n
    std::vector<SceneWindow> windows;      // back to front
    std::optional<SceneBalloon> balloon;
    std::vector<PopupMenuRecord> menus;   // open ones, innermost last
    std::vector<MessageBoxRecord> boxes;  // open ones, innermost last
};

// The desktop's background colour.
inline constexpr COLORREF kDesktopBackground = 0x00B16300;  // RGB(0, 99, 177)

}  // namespace lumeno::win32
