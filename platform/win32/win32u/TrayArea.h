// The notification area's icons, per (owner window, identifier), and the balloons shown.
//
// Thread: guarded by the UserLock.
#pragma once

#include <string>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/base/Clock.h"

namespace lumeno::win32 {

struct TrayIcon {
    HWND owner = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::u16string tip;
};

struct Balloon {
    HWND owner;
    UINT id;
    std::u16string title;
    std::u16string text;
    DWORD infoFlags;
    TimeMs shownAt = 0;  // layer clock
};

class TrayArea {
public:
    static TrayArea& Instance();

    TrayIcon* Find(HWND owner, UINT id);
    std::vector<TrayIcon> icons;
    std::vector<Balloon> balloons;

private:
    TrayArea() = default;
};

}  // namespace lumeno::win32
