// Where the viewer's input goes on a desktop of several processes: each event becomes the
// requests that do on the desktop what the person did on its picture.
//
// - An open message box is modal: a button press on one of its buttons answers it; nothing
//   else reaches the desktop while it is open.
// - An open popup menu takes the next press: on an enabled item it chooses that item,
//   outside the menu it dismisses the menu.
// - A press on a tray icon in the taskbar moves that process's mouse there and clicks the
//   icon (left or right button), so that its menu opens at the icon.
// - Any other press goes, as the mouse, to the process whose window is in front at the
//   point; that process keeps the mouse (moves and the release) until the button is
//   released, as a captured drag does, and from then on gets the keyboard.
// - Moves without a button held, and the wheel, go to the process in front at the point.
// - Keys and text go to the process that got the last press, else to the one whose window
//   is in front.
// Events on no window (the desktop's background) go nowhere.
//
// Thread: one user at a time; the view passed in is only read during the call.
#pragma once

#include <optional>
#include <vector>

#include "win32/control/DesktopView.h"
#include "win32/control/ViewerEvent.h"
#include "win32/session/DesktopRequests.h"
#include "win32/win32u/Desktop.h"

namespace lumeno::win32 {

struct ViewerScreen {
    int width = 1920;
    int height = 1080;
    RECT taskbar{0, 1040, 1920, 1080};
    TaskbarEdge edge = TaskbarEdge::Bottom;
};

struct Delivery {
    unsigned slot = 0;
    DesktopRequestBody request;
};

class ViewerInput {
public:
    explicit ViewerInput(ViewerScreen screen) : screen_(screen) {}

    std::vector<Delivery> Route(const ViewerEvent& event, const DesktopView& view);

private:
    std::vector<Delivery> Press(const ViewerEvent& event, const DesktopView& view);
    std::optional<Delivery> OnMessageBox(POINT at, const DesktopView& view) const;
    std::optional<Delivery> OnMenu(POINT at, const DesktopView& view) const;
    std::optional<Delivery> OnTray(POINT at, bool right, const DesktopView& view) const;
    std::optional<unsigned> KeyboardSlot(const DesktopView& view) const;
    static bool Serves(const DesktopView& view, unsigned slot);

    ViewerScreen screen_;
    std::optional<unsigned> mouseOwner_;     // holds the mouse while a button is down
    std::optional<unsigned> keyboardOwner_;  // got the last press
    bool pressTaken_ = false;                // the last press went to a box, menu or icon
};

}  // namespace lumeno::win32
