// The picture of a whole desktop session as a person sees it: with one process on the
// desktop that process draws it; with several, every process's visible windows are laid
// in the merged order (DesktopView) over the backdrop (background, taskbar, tray, balloon)
// of the process that has tray icons (else the first), then every open menu and message
// box. Windows that go away meanwhile are left out.
//
// Thread: one user at a time (blocking requests; every wait bounded by `timeout` each).
#pragma once

#include <chrono>
#include <string>

#include "win32/control/PictureParts.h"
#include "win32/session/DesktopProtocol.h"

namespace lumeno::win32 {

class DesktopView;

PictureOrError ComposeSessionPicture(const std::string& folder, const DesktopView& view,
                                     std::chrono::milliseconds timeout);
// The process whose backdrop the picture lies on (see above); null when there is none.
const ProcessView* BackdropProcess(const DesktopView& view);

}  // namespace lumeno::win32
