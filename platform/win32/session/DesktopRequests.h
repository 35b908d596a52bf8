// The requests of the desktop protocol (DesktopProtocol.h), each declared once: its frame
// kind, its fields in the order they travel (Fields), and what a decoded request must
// satisfy beyond its fields' encodings (Valid, where there is more). The codec encodes and
// decodes every request through Fields alone.
//
// To add a request: a FrameKind value, a struct here with kKind and Fields, the struct in
// DesktopRequestBody, and its answer in the serving process (DesktopLink::Answer; the
// build fails while one is missing) and in whatever client sends it.
//
// Thread: value types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

enum class FrameKind : std::uint8_t {
    SendMessage = 1,
    PostMessage = 2,
    Describe = 16,
    Click = 17,
    Drag = 18,
    TrayClick = 19,
    ChooseMenu = 20,
    AnswerBox = 21,
    Snapshot = 22,
    Pointer = 23,
    Key = 24,
    PictureStamp = 25,
    Sounds = 26,
    Reply = 64,
};

enum class ClickButton : std::uint8_t { Left = 0, Right = 1 };
enum class TrayClickKind : std::uint8_t { Left = 0, Right = 1, Double = 2 };
// What a Snapshot shows: a top-level window's own picture (hwnd), the process's whole
// desktop, or its desktop without its windows, menus and boxes (background, taskbar, tray
// icons, balloon), over which the control tool lays the windows of every process.
enum class SnapshotKind : std::uint8_t { Window = 0, Desktop = 1, Backdrop = 2 };
enum class PointerAction : std::uint8_t { Move = 0, Press = 1, Release = 2, Wheel = 3 };
enum class KeyAction : std::uint8_t { Down = 0, Up = 1, Type = 2 };

// WM_COPYDATA's data travels with the message; this much at most.
inline constexpr std::size_t kMaxCopyData = std::size_t{1} << 20;

struct CopyData {
    std::uint64_t dwData = 0;
    std::string bytes;
    static auto Fields(auto& self) { return std::tie(self.dwData, self.bytes); }
};

// SendMessageW on a window of the serving process; WM_COPYDATA carries a copy of its data.
struct SendMessageRequest {
    static constexpr FrameKind kKind = FrameKind::SendMessage;
    std::uint32_t hwnd = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::optional<CopyData> copyData;
    static auto Fields(auto& self) {
        return std::tie(self.hwnd, self.message, self.wParam, self.lParam, self.copyData);
    }
    bool Valid() const { return !copyData || copyData->bytes.size() <= kMaxCopyData; }
};

// PostMessageW: the one request without a reply.
struct PostMessageRequest {
    static constexpr FrameKind kKind = FrameKind::PostMessage;
    std::uint32_t hwnd = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    static auto Fields(auto& self) {
        return std::tie(self.hwnd, self.message, self.wParam, self.lParam);
    }
};

// The control tool's requests.
// The process's windows, tray icons, open menus and boxes (the reply's payload: a
// ProcessView).
struct DescribeRequest {
    static constexpr FrameKind kKind = FrameKind::Describe;
    static auto Fields(auto&) { return std::tie(); }
};

// A click at a screen point.
struct ClickRequest {
    static constexpr FrameKind kKind = FrameKind::Click;
    ClickButton button = ClickButton::Left;
    POINT at{};
    static auto Fields(auto& self) { return std::tie(self.button, self.at); }
    bool Valid() const { return button <= ClickButton::Right; }
};

// A drag with the left button between two screen points.
struct DragRequest {
    static constexpr FrameKind kKind = FrameKind::Drag;
    POINT from{};
    POINT to{};
    static auto Fields(auto& self) { return std::tie(self.from, self.to); }
};

struct TrayClickRequest {
    static constexpr FrameKind kKind = FrameKind::TrayClick;
    std::uint32_t owner = 0;
    std::uint32_t id = 0;
    TrayClickKind how = TrayClickKind::Left;
    static auto Fields(auto& self) { return std::tie(self.owner, self.id, self.how); }
    bool Valid() const { return how <= TrayClickKind::Double; }
};

// The item of the open popup menu; 0 dismisses it.
struct ChooseMenuRequest {
    static constexpr FrameKind kKind = FrameKind::ChooseMenu;
    std::uint32_t item = 0;
    static auto Fields(auto& self) { return std::tie(self.item); }
};

// The answer to the open message box (IDOK, IDYES …).
struct AnswerBoxRequest {
    static constexpr FrameKind kKind = FrameKind::AnswerBox;
    std::int32_t answer = 0;
    static auto Fields(auto& self) { return std::tie(self.answer); }
};

// A picture, or the part of it inside `part` (picture coordinates; an empty part is the
// whole picture): the reply's payload is PNG bytes. NoWindow when `hwnd` names no top-level
// window of the serving process; TooLarge when the PNG would not fit one frame, with the
// picture's size in the result, so that the asker can take it in parts (PictureParts.h).
struct SnapshotRequest {
    static constexpr FrameKind kKind = FrameKind::Snapshot;
    std::uint32_t hwnd = 0;  // SnapshotKind::Window only
    SnapshotKind what = SnapshotKind::Desktop;
    RECT part{};
    static auto Fields(auto& self) { return std::tie(self.hwnd, self.what, self.part); }
    bool Valid() const { return what <= SnapshotKind::Backdrop; }
};

// The mouse at a screen point: moved there, a button pressed or released there, or the
// wheel turned there by `wheelDelta` (WHEEL_DELTA a notch, positive away from the user).
struct PointerRequest {
    static constexpr FrameKind kKind = FrameKind::Pointer;
    PointerAction action = PointerAction::Move;
    ClickButton button = ClickButton::Left;
    POINT at{};
    std::int32_t wheelDelta = 0;
    static auto Fields(auto& self) {
        return std::tie(self.action, self.button, self.at, self.wheelDelta);
    }
    bool Valid() const {
        return action <= PointerAction::Wheel && button <= ClickButton::Right &&
               wheelDelta >= -32768 && wheelDelta <= 32767;
    }
};

// The keyboard: a key (virtual-key code) pressed or released, or text typed (committed
// characters, at most kMaxTypedText UTF-16 units).
inline constexpr std::size_t kMaxTypedText = 4096;
struct KeyRequest {
    static constexpr FrameKind kKind = FrameKind::Key;
    KeyAction action = KeyAction::Down;
    std::uint32_t virtualKey = 0;
    std::u16string text;
    static auto Fields(auto& self) { return std::tie(self.action, self.virtualKey, self.text); }
    bool Valid() const {
        return action <= KeyAction::Type && virtualKey <= 0xFE && text.size() <= kMaxTypedText;
    }
};

// The process's picture stamp (DesktopControl::PictureStamp) in the reply's result: it
// changes whenever the process's picture of the desktop may have changed.
struct PictureStampRequest {
    static constexpr FrameKind kKind = FrameKind::PictureStamp;
    static auto Fields(auto&) { return std::tie(); }
};

// The process's record of PlaySoundW calls, oldest first (the reply's payload: a
// SoundHistory): at most the newest kMaxSoundsInReply of them.
struct SoundsRequest {
    static constexpr FrameKind kKind = FrameKind::Sounds;
    static auto Fields(auto&) { return std::tie(); }
};

// A watcher asks about the sounds of what just happened: an alert plays one, a burst of
// alerts a handful. 64 covers any burst a person could still tell apart, and 64 names of
// a path's length (MAX_PATH) come to some 34 KiB, far inside one frame.
inline constexpr std::size_t kMaxSoundsInReply = 64;

using DesktopRequestBody =
    std::variant<SendMessageRequest, PostMessageRequest, DescribeRequest, ClickRequest, DragRequest,
                 TrayClickRequest, ChooseMenuRequest, AnswerBoxRequest, SnapshotRequest,
                 PointerRequest, KeyRequest, PictureStampRequest, SoundsRequest>;

struct DesktopRequest {
    std::uint32_t id = 0;  // set by the sender; its reply carries it back
    DesktopRequestBody body;
};

}  // namespace lumeno::win32
