// The control interface of the in-process desktop: what tests (and later the desktop's
// command-line tool) use to see every window, drive the mouse and the tray, answer modal
// pieces, read what was recorded, and run the UI thread's loop.
//
// Input and answers are queued: each is due a delay after the one queued before it (or
// after now), and is taken when the UI thread looks for messages (input) or when a modal
// piece waits (answers). So a test, which runs on the UI thread itself, queues a drag or a
// message-box answer first and then lets the loop run.
//
// Test driver dangers: RunUntilIdle dispatches until nothing is due now; a window that
// never validates its update area keeps it busy for good. AdvanceBy fires every timer due
// in the interval in due order; a modal piece left without an answer on the virtual clock
// keeps jumping from timer to timer (or waits for good when there is none).
//
// Thread: the UI thread (the one whose loop it drives), virtual clock for the driver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/base/Clock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/ModalAnswers.h"
#include "win32/win32u/Recorder.h"
#include "win32/win32u/TrayArea.h"
#include "win32/win32u/WindowInfo.h"

namespace lumeno::win32 {

enum class MouseButton { Left, Right };

class DesktopControl {
public:
    // Desktop settings.
    void SetScreen(int width, int height);
    void SetTaskbar(TaskbarEdge edge, int thickness);
    void SetVersion(DWORD major, DWORD minor);
    // Whether GetProcAddress finds SetLayeredWindowAttributes in "USER32.DLL" (as on
    // systems before layered windows when false).
    void SetLayeredWindowsExported(bool exported);
    // The process's desktop slot (upper handle bits) for windows made from now on.
    void SetProcessSlot(unsigned slot);

    // Windows: top-level ones in z-order (front first), each followed by its children.
    std::vector<WindowInfo> Windows() const;
    std::optional<WindowInfo> Info(HWND hwnd) const;
    // Top-level windows in z-order, front first.
    std::vector<HWND> ZOrder() const;
    HWND ActiveWindow() const;
    HWND FocusWindow() const;
    HWND CaptureWindow() const;
    POINT Cursor() const;

    // Mouse input.
    void MoveMouse(POINT to, TimeMs delayMs = 0);
    void Press(MouseButton button, TimeMs delayMs = 0);
    void Release(MouseButton button, TimeMs delayMs = 0);
    void Click(MouseButton button, POINT at);
    // Drags with the left button from `from` to `to` in `steps` moves.
    void Drag(POINT from, POINT to, int steps = 1);
    // The wheel turned by `delta` (WHEEL_DELTA a notch, positive away from the user) with
    // the cursor at `at`.
    void Wheel(POINT at, short delta, TimeMs delayMs = 0);

    // Keyboard input, to the focus window (else the active window). The desktop's keyboard
    // has no layout: a key gives a character only where every layout agrees (Enter,
    // Backspace, Tab and Escape, through TranslateMessage); typed text arrives as committed
    // characters, one WM_CHAR per UTF-16 unit, as an input method delivers them.
    void KeyDown(UINT virtualKey, TimeMs delayMs = 0);
    void KeyUp(UINT virtualKey, TimeMs delayMs = 0);
    void TypeText(const std::u16string& text, TimeMs delayMs = 0);

    // The notification area.
    std::vector<TrayIcon> TrayIcons() const;
    std::vector<Balloon> Balloons() const;
    // The shell's notifications for a click: down and up of the button.
    void ClickTrayIcon(HWND owner, UINT id, MouseButton button, TimeMs delayMs = 0);
    void DoubleClickTrayIcon(HWND owner, UINT id, TimeMs delayMs = 0);

    // Modal pieces.
    void AnswerMessageBox(int answer, TimeMs delayMs = 0);
    void ChooseMenuItem(UINT id, TimeMs delayMs = 0);
    void DismissMenu(TimeMs delayMs = 0);
    std::vector<MessageBoxRecord> MessageBoxes() const;
    std::vector<PopupMenuRecord> PopupMenus() const;

    // Pictures (see DesktopPicture.h): the screen, or a top-level window's own picture
    // (nullopt for a handle that names none of this process); a pixel of the screen as
    // COLORREF; a picture saved as PNG (false when the file cannot be written).
    Bitmap Picture() const;
    // The screen without this process's windows, menus and boxes.
    Bitmap Backdrop() const;
    std::optional<Bitmap> WindowPicture(HWND topLevel) const;
    COLORREF Pixel(int x, int y) const;
    // Changes whenever the process's picture of the desktop may have changed, and only then
    // (DesktopStampOfProcess): a viewer asks for pictures when it moves.
    std::uint64_t PictureStamp() const;
    static bool SavePicture(const Bitmap& picture, const std::string& path);

    // Recordings, each its newest Recorder::kKept entries.
    std::vector<SoundRecord> Sounds() const;
    // How many sounds were played before the oldest of Sounds().
    std::uint64_t ForgottenSounds() const;
    std::vector<ShellExecuteRecord> ShellExecutes() const;
    std::vector<HCURSOR> CursorChanges() const;
    std::vector<HWND> RevokedDragDrops() const;
    std::vector<FlashRecord> Flashes() const;
    // Whether the user accepts elevation ("runas"): the desktop session's setting
    // (ElevationPolicy.h), accepted unless said otherwise. It belongs to the session, not
    // to this process, so Reset leaves it; a test sets it only in a session of its own.
    // False when the setting could not be saved.
    bool SetElevationAccepted(bool accepted);
    bool ElevationAccepted() const;

    // Test driver (UI thread).
    // Dispatches messages and runs the loop's due work until nothing is due now. Returns
    // false when WM_QUIT was taken (its exit code in QuitCode()).
    bool RunUntilIdle();
    // Virtual clock: moves time forward, dispatching everything that falls due on the way.
    bool AdvanceBy(TimeMs ms);
    std::optional<int> QuitCode() const { return quitCode_; }
    // Destroys every window of this thread and forgets recordings, tray icons, queued input
    // and answers, and leaves the desktop session: a fresh desktop for the next test.
    void Reset();

private:
    std::optional<int> quitCode_;
    std::optional<POINT> lastQueuedCursor_;  // where queued button events happen
};

}  // namespace lumeno::win32
