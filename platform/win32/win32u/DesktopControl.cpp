/*
 * Lets a caller set up, drive and inspect the emulated desktop. State is read and changed under
 * the UserLock, and queries return copies that stay valid after the lock is released. The input
 * methods only queue events, each with a delay; RunUntilIdle then dispatches the calling thread's
 * messages, and AdvanceBy does so while moving the virtual clock from one due time to the next.
 * Reset undoes what a session left behind but keeps the screen size, the taskbar and the Windows
 * version.
 */
#include "win32/win32u/DesktopControl.h"

#include <fstream>

#include "win32/base/ElevationPolicy.h"
#include "win32/base/RunLoop.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/gdi32/PngCodec.h"
#include "win32/gdi32/Text.h"
#include "win32/kernel32/Version.h"
#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/DesktopPicture.h"
#include "win32/win32u/ForeignWindows.h"
#include "win32/win32u/InputRouter.h"
#include "win32/win32u/LayeredWindows.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowLifecycle.h"
#include "win32/win32u/WindowTable.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {
namespace {

// Copies what a caller may want to know of a window, so the result outlives it. The caller must
// hold the UserLock while this reads the window.
WindowInfo Describe(const Window* w) {
    WindowInfo info;
    info.handle = w->handle;
    info.className = w->className;
    info.text = w->text;
    info.rect = w->ScreenRect();
    info.client = w->ScreenClient();
    info.normalRect = w->normalRect;
    info.style = w->style;
    info.exStyle = w->exStyle;
    info.visible = w->IsShown();
    info.minimized = (w->style & WS_MINIMIZE) != 0;
    info.maximized = (w->style & WS_MAXIMIZE) != 0;
    info.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    info.layered = (w->exStyle & WS_EX_LAYERED) != 0;
    // The stored alpha counts only for a layered window whose attributes were set with LWA_ALPHA;
    // in the other cases the window is reported as opaque.
    info.alpha = info.layered && w->layeredSet && (w->layeredFlags & LWA_ALPHA) ? w->alpha : 255;
    // A layered window stays off the screen until its layered state has been set, even when it is
    // visible by style.
    info.onScreen = info.visible && (!info.layered || w->layeredSet);
    // Taken inside the UserLock and held while the region's rectangles are copied. Code that needs
    // both locks has to keep this order, or two threads could block each other.
    GdiLock gdi;
    if (const Region* region = GdiObjects::Instance().FindRegion(w->region)) {
        info.hasRegion = true;
        info.region = region->rects;
    }
    // A child reports its parent; other windows report none here, and any owner they have appears
    // in the next field.
    info.parent = w->IsChild() ? w->parent->handle : nullptr;
    info.owner = w->owner != nullptr ? w->owner->handle : nullptr;
    info.updatePending = w->updatePending;
    info.raisedAt = w->raisedAt;
    return info;
}

// Depth first, so a window comes before its children and its whole subtree comes before its next
// sibling.
void DescribeTree(const Window* w, std::vector<WindowInfo>& out) {
    out.push_back(Describe(w));
    for (const Window* c : w->children) DescribeTree(c, out);
}

}  // namespace

void DesktopControl::SetScreen(int width, int height) {
    UserLock lock;
    Desktop& d = Desktop::Instance();
    // Configure takes all four values at once, so the taskbar's present ones are passed back
    // unchanged; SetTaskbar does the same with the screen size.
    d.Configure(width, height, d.Edge(), d.TaskbarThickness());
}

void DesktopControl::SetTaskbar(TaskbarEdge edge, int thickness) {
    UserLock lock;
    Desktop& d = Desktop::Instance();
    d.Configure(d.ScreenWidth(), d.ScreenHeight(), edge, thickness);
}

void DesktopControl::SetVersion(DWORD major, DWORD minor) { SetWindowsVersion(major, minor); }

void DesktopControl::SetLayeredWindowsExported(bool exported) {
    UserLock lock;
    Desktop::Instance().layeredWindowsExported = exported;
}

void DesktopControl::SetProcessSlot(unsigned slot) {
    UserLock lock;
    WindowTable::Instance().SetProcessSlot(slot);
}

std::vector<WindowInfo> DesktopControl::Windows() const {
    UserLock lock;
    std::vector<WindowInfo> out;
    // Starts at the children, so the desktop window itself is not in the list.
    for (const Window* w : WindowTree::DesktopWindow()->children) DescribeTree(w, out);
    return out;
}

std::optional<WindowInfo> DesktopControl::Info(HWND hwnd) const {
    UserLock lock;
    const Window* w = WindowTable::Instance().Find(hwnd);
    if (w == nullptr) return std::nullopt;
    return Describe(w);
}

std::vector<HWND> DesktopControl::ZOrder() const {
    UserLock lock;
    std::vector<HWND> order;
    for (const Window* w : WindowTree::DesktopWindow()->children) order.push_back(w->handle);
    return order;
}

HWND DesktopControl::ActiveWindow() const {
    UserLock lock;
    return Desktop::Instance().active;
}

HWND DesktopControl::FocusWindow() const {
    UserLock lock;
    return Desktop::Instance().focus;
}

HWND DesktopControl::CaptureWindow() const {
    UserLock lock;
    return Desktop::Instance().capture;
}

POINT DesktopControl::Cursor() const {
    UserLock lock;
    return Desktop::Instance().cursor;
}

void DesktopControl::MoveMouse(POINT to, TimeMs delayMs) {
    UserLock lock;
    InputEvent e{InputEvent::Kind::Move};
    e.at = to;
    InputRouter::Instance().Queue(e, delayMs);
    // Remembers where the cursor will be once the queue has run. After MoveMouse({50, 60}) a Press
    // is queued at {50, 60}, although Desktop still holds the old position.
    lastQueuedCursor_ = to;
}

void DesktopControl::Press(MouseButton button, TimeMs delayMs) {
    UserLock lock;
    InputEvent e{button == MouseButton::Left ? InputEvent::Kind::LeftDown
                                             : InputEvent::Kind::RightDown};
    // The desktop's present cursor serves only while no move or wheel event has been queued since
    // the start or the last Reset.
    e.at = lastQueuedCursor_.value_or(Desktop::Instance().cursor);
    InputRouter::Instance().Queue(e, delayMs);
}

void DesktopControl::Release(MouseButton button, TimeMs delayMs) {
    UserLock lock;
    InputEvent e{button == MouseButton::Left ? InputEvent::Kind::LeftUp
                                             : InputEvent::Kind::RightUp};
    e.at = lastQueuedCursor_.value_or(Desktop::Instance().cursor);
    InputRouter::Instance().Queue(e, delayMs);
}

void DesktopControl::Click(MouseButton button, POINT at) {
    MoveMouse(at);
    Press(button);
    Release(button);
}

void DesktopControl::Drag(POINT from, POINT to, int steps) {
    MoveMouse(from);
    Press(MouseButton::Left);
    for (int i = 1; i <= steps; ++i) {
        // Integer steps along the line: 0 to 10 in 4 steps gives 2, 5, 7 and 10. The last step
        // lands exactly on the end point. With steps at 0 or below there is no move, and the
        // button is released where it was pressed.
        MoveMouse({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    Release(MouseButton::Left);
}

void DesktopControl::Wheel(POINT at, short delta, TimeMs delayMs) {
    UserLock lock;
    InputEvent e{InputEvent::Kind::Wheel};
    e.at = at;
    e.wheelDelta = delta;
    InputRouter::Instance().Queue(e, delayMs);
    // A wheel event carries a position too, so a later press without a move happens there.
    lastQueuedCursor_ = at;
}

void DesktopControl::KeyDown(UINT virtualKey, TimeMs delayMs) {
    UserLock lock;
    InputEvent e{InputEvent::Kind::KeyDown};
    e.key = virtualKey;
    InputRouter::Instance().Queue(e, delayMs);
}

void DesktopControl::KeyUp(UINT virtualKey, TimeMs delayMs) {
    UserLock lock;
    InputEvent e{InputEvent::Kind::KeyUp};
    e.key = virtualKey;
    InputRouter::Instance().Queue(e, delayMs);
}

void DesktopControl::TypeText(const std::u16string& text, TimeMs delayMs) {
    UserLock lock;
    // One event for each UTF-16 unit, so a character outside the basic plane arrives as two.
    for (char16_t unit : text) {
        InputEvent e{InputEvent::Kind::Character};
        e.key = unit;
        InputRouter::Instance().Queue(e, delayMs);
        // The delay comes before the first unit only; the rest are queued with none.
        delayMs = 0;
    }
}

std::vector<TrayIcon> DesktopControl::TrayIcons() const {
    UserLock lock;
    return TrayArea::Instance().icons;
}

std::vector<Balloon> DesktopControl::Balloons() const {
    UserLock lock;
    return TrayArea::Instance().balloons;
}

void DesktopControl::ClickTrayIcon(HWND owner, UINT id, MouseButton button, TimeMs delayMs) {
    UserLock lock;
    const bool left = button == MouseButton::Left;
    InputEvent down{InputEvent::Kind::TrayMessage};
    down.trayOwner = owner;
    down.trayId = id;
    down.trayMouseMessage = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    InputRouter::Instance().Queue(down, delayMs);
    // The release copies owner and id from the press and is queued with no further delay.
    InputEvent up = down;
    up.trayMouseMessage = left ? WM_LBUTTONUP : WM_RBUTTONUP;
    InputRouter::Instance().Queue(up, 0);
}

void DesktopControl::DoubleClickTrayIcon(HWND owner, UINT id, TimeMs delayMs) {
    // Gives the first press and release; the double click message and a second release follow, the
    // order in which Windows reports a double click. ClickTrayIcon takes the lock by itself.
    ClickTrayIcon(owner, id, MouseButton::Left, delayMs);
    UserLock lock;
    InputEvent dbl{InputEvent::Kind::TrayMessage};
    dbl.trayOwner = owner;
    dbl.trayId = id;
    dbl.trayMouseMessage = WM_LBUTTONDBLCLK;
    InputRouter::Instance().Queue(dbl, 0);
    dbl.trayMouseMessage = WM_LBUTTONUP;
    InputRouter::Instance().Queue(dbl, 0);
}

void DesktopControl::AnswerMessageBox(int answer, TimeMs delayMs) {
    UserLock lock;
    ModalAnswers::Instance().QueueBoxAnswer(answer, delayMs);
}

void DesktopControl::ChooseMenuItem(UINT id, TimeMs delayMs) {
    UserLock lock;
    ModalAnswers::Instance().QueueMenuChoice(id, delayMs);
}

// Id 0 stands for a menu closed without a choice, as in the result of TrackPopupMenu.
void DesktopControl::DismissMenu(TimeMs delayMs) { ChooseMenuItem(0, delayMs); }

std::vector<MessageBoxRecord> DesktopControl::MessageBoxes() const {
    UserLock lock;
    return ModalAnswers::Instance().boxes;
}

std::vector<PopupMenuRecord> DesktopControl::PopupMenus() const {
    UserLock lock;
    return ModalAnswers::Instance().menus;
}

Bitmap DesktopControl::Picture() const { return DesktopPictureOfProcess(); }

Bitmap DesktopControl::Backdrop() const { return DesktopBackdropOfProcess(); }

std::optional<Bitmap> DesktopControl::WindowPicture(HWND topLevel) const {
    // Qualified, because the plain name would find this member function instead of the free one.
    return lumeno::win32::WindowPicture(topLevel);
}

std::uint64_t DesktopControl::PictureStamp() const { return DesktopStampOfProcess(); }

COLORREF DesktopControl::Pixel(int x, int y) const {
    // Composes the whole desktop for one pixel; to read many, take one Picture and look them up
    // there.
    const Bitmap picture = Picture();
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return CLR_INVALID;
    return ColorOf(picture.At(x, y));
}

bool DesktopControl::SavePicture(const Bitmap& picture, const std::string& path) {
    const std::string png = EncodePng(picture);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // The flush comes before the result is known, since a write error may show only when the
    // buffer reaches the file. A failed open also ends here as false. The file is truncated even
    // when the encoder returned nothing.
    return !png.empty() && static_cast<bool>(out.flush());
}

std::vector<SoundRecord> DesktopControl::Sounds() const {
    UserLock lock;
    return Recorder::Instance().sounds;
}

std::uint64_t DesktopControl::ForgottenSounds() const {
    UserLock lock;
    return Recorder::Instance().forgottenSounds;
}

std::vector<ShellExecuteRecord> DesktopControl::ShellExecutes() const {
    UserLock lock;
    return Recorder::Instance().shellExecutes;
}

std::vector<HCURSOR> DesktopControl::CursorChanges() const {
    UserLock lock;
    return Recorder::Instance().cursors;
}

std::vector<HWND> DesktopControl::RevokedDragDrops() const {
    UserLock lock;
    return Recorder::Instance().revokedDragDrop;
}

std::vector<FlashRecord> DesktopControl::Flashes() const {
    UserLock lock;
    return Recorder::Instance().flashes;
}

bool DesktopControl::SetElevationAccepted(bool accepted) {
    std::string ignored;
    return ElevationPolicy::Set(accepted, ignored);
}

bool DesktopControl::ElevationAccepted() const { return ElevationPolicy::Granted(); }

// Returns true once nothing is left to do, or false when WM_QUIT arrives, with its exit code kept
// in quitCode_. Messages still waiting behind the quit stay in the queue. The UserLock is not
// taken here, because dispatching runs window procedures.
bool DesktopControl::RunUntilIdle() {
    for (;;) {
        bool dispatched = false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quitCode_ = static_cast<int>(msg.wParam);
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            dispatched = true;
        }
        // Tasks run here may post messages, and handlers may have left tasks, so the two take
        // turns until a pass dispatches nothing and finds no message waiting.
        RunLoop::Current().RunUntilIdle();
        if (!dispatched && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return true;
    }
}

bool DesktopControl::AdvanceBy(TimeMs ms) {
    // A negative span counts as 0, so the clock is never asked to go back by the caller's value.
    const TimeMs target = Clock::Now() + std::max<TimeMs>(ms, 0);
    for (;;) {
        if (!RunUntilIdle()) return false;
        const TimeMs next = RunLoop::Current().NextDueTime();
        // -1 means nothing is scheduled. Work due exactly at the target still runs inside the
        // loop.
        if (next == -1 || next > target) break;
        // Stops at each due time instead of jumping to the end, so handlers see the time they were
        // due. From 0 with work at 30 and 50 and a span of 100, the clock reads 30, 50 and then
        // 100.
        Clock::AdvanceVirtual(next - Clock::Now());
    }
    Clock::AdvanceVirtual(target - Clock::Now());
    return RunUntilIdle();
}

void DesktopControl::Reset() {
    UserLock lock;
    // Walks a copy of the handles, because destroying windows changes the list of children. ZOrder
    // takes the UserLock again, so the lock has to be re-entrant.
    for (HWND h : ZOrder()) {
        Window* w = WindowTable::Instance().Find(h);
        // Looked up anew each time, since destroying one window can take others, such as those it
        // owns, with it. Windows of other threads are left alone.
        if (w != nullptr && w->queue == &ThreadQueue::Current()) DestroyWindow(h);
    }
    ThreadQueue& q = ThreadQueue::Current();
    // Cleared after the windows are gone, because their procedures may post messages or a quit
    // while being destroyed.
    q.posted.clear();
    q.quitPosted = false;
    q.timers.KillAllOf(nullptr);
    q.ScheduleTimerWake();
    InputRouter::Instance().Clear();
    ModalAnswers::Instance().Clear();
    Recorder::Instance().Clear();
    TrayArea::Instance().icons.clear();
    TrayArea::Instance().balloons.clear();
    Desktop& d = Desktop::Instance();
    d.cursor = {0, 0};
    d.leftDown = d.rightDown = false;
    d.cursorShape = nullptr;
    d.layeredWindowsExported = true;
    quitCode_.reset();
    // Without this the next press would use a position from before the reset instead of the cursor
    // just set to {0, 0}.
    lastQueuedCursor_.reset();
    if (ForeignWindows* others = ForeignWindows::Active()) others->Leave();
}

}  // namespace lumeno::win32
