/*
 * Makes the session's picture, by a single request when one process is present and otherwise by
 * filling a DesktopScene for ComposeDesktop. The backdrop sets the size, window pictures are
 * fetched one by one, and menus and boxes come from the view's descriptions. The scene points at
 * the bitmaps instead of owning them, so backdrop and pictures must stay alive and unmoved until
 * it is composed.
 */
#include "win32/control/SessionPicture.h"

#include "win32/control/DesktopView.h"
#include "win32/win32u/DesktopComposer.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {

// The result points into the view and must not outlive it.
const ProcessView* BackdropProcess(const DesktopView& view) {
    const auto& processes = view.processes();
    if (processes.empty()) return nullptr;
    for (const ProcessView& p : processes) {
        if (!p.tray.empty()) return &p;
    }
    return &processes[0];
}

PictureOrError ComposeSessionPicture(const std::string& folder, const DesktopView& view,
                                     std::chrono::milliseconds timeout) {
    const auto& processes = view.processes();
    if (processes.empty()) return std::string("no process is on the desktop");
    if (processes.size() == 1) {
        return FetchPicture(folder, processes[0].slot, 0, SnapshotKind::Desktop, timeout);
    }
    const ProcessView* base = BackdropProcess(view);
    auto backdrop = FetchPicture(folder, base->slot, 0, SnapshotKind::Backdrop, timeout);
    // Index 1 is the error text. Without a backdrop there is no picture size, so this failure ends
    // everything, while a failed window below is merely skipped.
    if (backdrop.index() == 1) return backdrop;

    DesktopScene scene;
    scene.width = std::get<0>(backdrop).width;
    scene.height = std::get<0>(backdrop).height;
    scene.backdrop = &std::get<0>(backdrop);
    std::vector<PlacedWindow> shown;
    for (const PlacedWindow& placed : view.Windows()) {
        const WindowInfo& w = *placed.window;
        if (w.parent == nullptr && w.onScreen && !w.minimized) shown.push_back(placed);
    }
    std::vector<Bitmap> pictures;  // kept while the scene points at them
    // Room for every window up front: if push_back had to reallocate, the picture pointers already
    // in the scene would dangle.
    pictures.reserve(shown.size());
    // The view lists windows front first; walking it backwards puts the rearmost into the scene
    // first and the front one last.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const WindowInfo& w = *it->window;
        auto picture = FetchPicture(folder, it->process->slot, HandleValue(w.handle),
                                    SnapshotKind::Window, timeout);
        if (picture.index() == 1) continue;  // gone meanwhile
        pictures.push_back(std::move(std::get<0>(picture)));
        SceneWindow placedWindow;
        placedWindow.picture = &pictures.back();
        placedWindow.rect = w.rect;
        placedWindow.hasRegion = w.hasRegion;
        placedWindow.region = w.region;
        placedWindow.alpha = w.alpha;
        scene.windows.push_back(std::move(placedWindow));
    }
    for (const ProcessView& p : processes) {
        scene.menus.insert(scene.menus.end(), p.menus.begin(), p.menus.end());
        scene.boxes.insert(scene.boxes.end(), p.boxes.begin(), p.boxes.end());
    }
    return ComposeDesktop(scene);
}

}  // namespace lumeno::win32
