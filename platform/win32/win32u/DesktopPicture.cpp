#include "win32/win32u/DesktopPicture.h"

#include "win32/gdi32/GdiLock.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/DesktopComposer.h"
#include "win32/win32u/LayeredWindows.h"
#include "win32/win32u/ModalAnswers.h"
#include "win32/win32u/ResourceTable.h"
#include "win32/win32u/TrayArea.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowSurfaces.h"
#include "win32/win32u/WindowTable.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {
namespace {

bool OnScreen(const Window* w) {
    if (!w->IsShown() || (w->style & WS_MINIMIZE) || w->queue == nullptr) return false;
    return !(w->exStyle & WS_EX_LAYERED) || w->layeredSet;
}

// The taskbar lies along its edge, between the screen's edge and the work area.
RECT TaskbarRect(const Desktop& desktop) {
    const RECT screen = desktop.ScreenRect(), work = desktop.WorkArea();
    switch (desktop.Edge()) {
        case TaskbarEdge::Bottom:
            return {screen.left, work.bottom, screen.right, screen.bottom};
        case TaskbarEdge::Top:
            return {screen.left, screen.top, screen.right, work.top};
        case TaskbarEdge::Left:
            return {screen.left, screen.top, work.left, screen.bottom};
        case TaskbarEdge::Right:
            return {work.right, screen.top, screen.right, screen.bottom};
    }
    return {};
}

SceneWindow SceneWindowOf(Window* w) {
    SceneWindow out;
    out.picture = GdiObjects::Instance().FindBitmap(SurfaceOf(w));
    out.rect = w->ScreenRect();
    if (const Region* region = GdiObjects::Instance().FindRegion(w->region)) {
        out.hasRegion = true;
        out.region = region->rects;
    }
    if ((w->exStyle & WS_EX_LAYERED) && w->layeredSet) {
        if (w->layeredFlags & LWA_ALPHA) out.alpha = w->alpha;
        out.colorKeyed = (w->layeredFlags & LWA_COLORKEY) != 0;
        out.colorKey = w->colorKey;
    }
    return out;
}

DesktopScene SceneOfProcess() {
    DesktopScene scene;
    Desktop& desktop = Desktop::Instance();
    scene.width = desktop.ScreenWidth();
    scene.height = desktop.ScreenHeight();
    scene.taskbar = TaskbarRect(desktop);
    scene.edge = desktop.Edge();
    for (const TrayIcon& icon : TrayArea::Instance().icons) {
        const ResourceEntry* entry = ResourceTable::Instance().IconFor(icon.icon);
        scene.trayIcons.push_back(entry != nullptr ? &entry->picture : nullptr);
    }
    scene.clock = ClockText();
    const auto& top = WindowTree::DesktopWindow()->children;
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        if (OnScreen(*it)) scene.windows.push_back(SceneWindowOf(*it));
    }
    const auto& balloons = TrayArea::Instance().balloons;
    if (!balloons.empty() && Clock::Now() - balloons.back().shownAt < kBalloonShowMs) {
        scene.balloon = SceneBalloon{balloons.back().title, balloons.back().text};
    }
    for (const PopupMenuRecord& menu : ModalAnswers::Instance().menus) {
        if (menu.open) scene.menus.push_back(menu);
    }
    for (const MessageBoxRecord& box : ModalAnswers::Instance().boxes) {
        if (box.answer == 0) scene.boxes.push_back(box);
    }
    return scene;
}

}  // namespace

Bitmap DesktopPictureOfProcess() {
    UserLock lock;
    GdiLock gdi;
    return ComposeDesktop(SceneOfProcess());
}

Bitmap DesktopBackdropOfProcess() {
    UserLock lock;
    GdiLock gdi;
    DesktopScene scene = SceneOfProcess();
    scene.windows.clear();
    scene.menus.clear();
    scene.boxes.clear();
    return ComposeDesktop(scene);
}

std::optional<Bitmap> WindowPicture(HWND handle) {
    UserLock lock;
    Window* w = WindowTable::Instance().Find(handle);
    if (w == nullptr || !w->IsTopLevel() || w->queue == nullptr) return std::nullopt;
    GdiLock gdi;
    return *GdiObjects::Instance().FindBitmap(SurfaceOf(w));
}

}  // namespace lumeno::win32
