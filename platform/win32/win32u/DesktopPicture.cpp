/*
 * Gathers the screen, taskbar, tray, windows, balloon, menus and message boxes into one
 * DesktopScene, from which either a picture is composed or a stamp is hashed. The scene borrows
 * bitmaps owned by other tables, so the functions that build it take the UserLock, then the
 * GdiLock, and hold both until they are done with it. Anything new that the scene shows must also
 * be fed to the stamp, or a viewer that watches the stamp misses its changes. The picture of a
 * single window bypasses the scene and copies that window's surface.
 */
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
    // A layered window stays out of the scene until its layered attributes have been set, even
    // when it is shown.
    if (!w->IsShown() || (w->style & WS_MINIMIZE) || w->queue == nullptr) return false;
    return !(w->exStyle & WS_EX_LAYERED) || w->layeredSet;
}

// The taskbar lies along its edge, between the screen's edge and the work area.
RECT TaskbarRect(const Desktop& desktop) {
    // Only the side facing the windows comes from the work area. A 1024x768 screen whose work area
    // ends at 738, with the bar at the bottom, gives {0, 738, 1024, 768}.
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
    // This is a pointer to the surface itself, not a copy, so it must be used before the GdiLock
    // is let go.
    out.picture = GdiObjects::Instance().FindBitmap(SurfaceOf(w));
    out.rect = w->ScreenRect();
    if (const Region* region = GdiObjects::Instance().FindRegion(w->region)) {
        // The flag keeps a region without rectangles apart from having no region at all.
        out.hasRegion = true;
        out.region = region->rects;
    }
    if ((w->exStyle & WS_EX_LAYERED) && w->layeredSet) {
        // Without LWA_ALPHA the stored alpha is ignored and the window keeps the default of 255,
        // fully opaque.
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
        // An icon without a picture still takes its place in the list, so the later icons keep
        // their positions.
        scene.trayIcons.push_back(entry != nullptr ? &entry->picture : nullptr);
    }
    scene.clock = ClockText();
    const auto& top = WindowTree::DesktopWindow()->children;
    // The children are kept front first, while the scene wants them back to front, hence the
    // reverse walk.
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        if (OnScreen(*it)) scene.windows.push_back(SceneWindowOf(*it));
    }
    const auto& balloons = TrayArea::Instance().balloons;
    // Only the newest balloon counts: one shown at 5000 is in the scene up to 14999 and gone at
    // 15000, and an older one does not come back after it.
    if (!balloons.empty() && Clock::Now() - balloons.back().shownAt < kBalloonShowMs) {
        scene.balloon = SceneBalloon{balloons.back().title, balloons.back().text};
    }
    for (const PopupMenuRecord& menu : ModalAnswers::Instance().menus) {
        if (menu.open) scene.menus.push_back(menu);
    }
    for (const MessageBoxRecord& box : ModalAnswers::Instance().boxes) {
        // An answer of 0 marks a box that is still waiting.
        if (box.answer == 0) scene.boxes.push_back(box);
    }
    return scene;
}

// FNV-1a over the scene's values.
class Stamp {
public:
    // Takes all eight bytes, lowest first. The order of the calls matters: the same values added
    // in another order give another hash.
    void Add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001B3ULL;
        }
    }
    void Add(const RECT& r) {
        // The step through 32 unsigned bits stops sign extension: a top of -1 would otherwise fill
        // the upper half with ones and hide the left value.
        Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.left)) << 32 |
            static_cast<std::uint32_t>(r.top));
        Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.right)) << 32 |
            static_cast<std::uint32_t>(r.bottom));
    }
    void Add(const std::u16string& text) {
        // The length goes in first, so that "ab" followed by "c" hashes differently from "a"
        // followed by "bc".
        Add(text.size());
        for (char16_t unit : text) Add(unit);
    }
    void Add(const Bitmap* picture) {
        // The address tells one bitmap from another, and the drawing count shows that the same
        // bitmap was drawn on, so no pixel is read.
        Add(reinterpret_cast<std::uintptr_t>(picture));
        if (picture == nullptr) return;
        Add(static_cast<std::uint64_t>(picture->width) << 32 |
            static_cast<std::uint32_t>(picture->height));
        Add(picture->drawings);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

}  // namespace

std::uint64_t DesktopStampOfProcess() {
    UserLock lock;
    GdiLock gdi;
    const DesktopScene scene = SceneOfProcess();
    Stamp stamp;
    stamp.Add(RECT{0, 0, scene.width, scene.height});
    stamp.Add(scene.taskbar);
    stamp.Add(static_cast<std::uint64_t>(scene.edge));
    // Each list is preceded by its size, so an entry that moves from one list to the next changes
    // the hash.
    stamp.Add(scene.trayIcons.size());
    for (const Bitmap* icon : scene.trayIcons) stamp.Add(icon);
    stamp.Add(scene.clock);
    stamp.Add(scene.windows.size());
    for (const SceneWindow& w : scene.windows) {
        stamp.Add(w.picture);
        stamp.Add(w.rect);
        // All ones stands for "no region", a count no real region reaches; an empty region adds 0.
        stamp.Add(w.hasRegion ? w.region.size() : ~std::uint64_t{0});
        for (const RECT& r : w.region) stamp.Add(r);
        // Alpha sits in bits 40 to 47, the keyed flag in bit 32 and the colour key below it, so
        // none overlaps another.
        stamp.Add(std::uint64_t{w.alpha} << 40 | std::uint64_t{w.colorKeyed} << 32 | w.colorKey);
    }
    stamp.Add(scene.balloon.has_value());
    if (scene.balloon) {
        stamp.Add(scene.balloon->title);
        stamp.Add(scene.balloon->text);
    }
    stamp.Add(scene.menus.size());
    for (const PopupMenuRecord& menu : scene.menus) {
        stamp.Add(RECT{menu.at.x, menu.at.y, 0, 0});
        for (const MenuChoiceItem& item : menu.items) {
            stamp.Add(item.flags);
            stamp.Add(item.text);
        }
    }
    stamp.Add(scene.boxes.size());
    for (const MessageBoxRecord& box : scene.boxes) {
        stamp.Add(box.type);
        stamp.Add(box.caption);
        stamp.Add(box.text);
    }
    return stamp.value();
}

Bitmap DesktopPictureOfProcess() {
    UserLock lock;
    GdiLock gdi;
    return ComposeDesktop(SceneOfProcess());
}

Bitmap DesktopBackdropOfProcess() {
    UserLock lock;
    GdiLock gdi;
    // The full scene is built first and then stripped, so the taskbar, tray, clock and balloon
    // remain.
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
    // The bitmap is copied into the result before the two locks are released.
    return *GdiObjects::Instance().FindBitmap(SurfaceOf(w));
}

}  // namespace lumeno::win32
