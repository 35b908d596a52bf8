// What the desktop shows of one window: the record DesktopControl::Windows() gives and the
// desktop protocol carries to the control tool.
//
// Thread: a value type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct WindowInfo {
    HWND handle = nullptr;
    std::u16string className;
    std::u16string text;
    RECT rect{};    // screen
    RECT client{};  // screen
    RECT normalRect{};
    DWORD style = 0;
    DWORD exStyle = 0;
    bool visible = false;  // itself and its ancestors
    // Visible and drawn on the screen: a layered window appears only once its layering
    // attributes have been set.
    bool onScreen = false;
    bool minimized = false;
    bool maximized = false;
    bool topmost = false;
    bool layered = false;
    BYTE alpha = 255;  // opacity of a layered window with LWA_ALPHA; 255 otherwise
    bool hasRegion = false;
    std::vector<RECT> region;  // window coordinates
    HWND parent = nullptr;
    HWND owner = nullptr;
    bool updatePending = false;
    // When the top-level window last came to the front of its band, on the system-wide
    // monotonic clock (ns): orders windows of different processes.
    std::int64_t raisedAt = 0;
};

}  // namespace lumeno::win32
