// The desktop protocol: what the processes of one desktop session, and the desktop control
// tool, say to each other over the processes' window sockets (FramedSocket frames).
//
// A frame body is its kind (u8), a request id (u32) and the kind's fields, little-endian:
//   SendMessage  hwnd u32, message u32, wParam u64, lParam i64, copy-data flag u8
//                [dwData u64, data bytes (at most kMaxCopyData)]
//   PostMessage  hwnd u32, message u32, wParam u64, lParam i64
//   IsWindow     hwnd u32
//   FindWindow   class flag u8 [class text], title flag u8 [title text]
//   Describe     (nothing): the process's windows, tray icons, open menus and boxes
//   Click        button u8 (0 left, 1 right), x i32, y i32 (screen)
//   Drag         x1 i32, y1 i32, x2 i32, y2 i32 (screen, left button)
//   TrayClick    owner u32, icon id u32, how u8 (0 left, 1 right, 2 double)
//   ChooseMenu   item id u32 (0 dismisses)
//   AnswerBox    answer i32
//   Reply        status u8, result i64, payload bytes
// Texts are a u32 count of UTF-16 units and the units; bytes a u32 count and the bytes.
// Requests go from the side that connected to the side that serves the socket; each gets
// one Reply with its id on the same connection (PostMessage gets none). A body that does
// not decode completely is malformed: the receiver drops it and ends the connection.
//
// Thread: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/win32u/DesktopControl.h"

namespace lumeno::win32 {

enum class FrameKind : std::uint8_t {
    SendMessage = 1,
    PostMessage = 2,
    IsWindow = 3,
    FindWindow = 4,
    Describe = 16,
    Click = 17,
    Drag = 18,
    TrayClick = 19,
    ChooseMenu = 20,
    AnswerBox = 21,
    Reply = 64,
};

enum class ReplyStatus : std::uint8_t {
    Ok = 0,
    NoWindow = 1,  // the handle names no window of the serving process
    Refused = 2,   // the message may not cross processes
    Failed = 3,    // a control request that could not be done (payload: why, UTF-8)
};

enum class TrayClickKind : std::uint8_t { Left = 0, Right = 1, Double = 2 };

// WM_COPYDATA's data travels with the message; this much at most.
inline constexpr std::size_t kMaxCopyData = std::size_t{1} << 20;

struct CopyData {
    std::uint64_t dwData = 0;
    std::string bytes;
};

// One request; the fields its kind does not use stay at their defaults.
struct DesktopRequest {
    FrameKind kind = FrameKind::Describe;
    std::uint32_t id = 0;
    std::uint32_t hwnd = 0;  // SendMessage, PostMessage, IsWindow; TrayClick: the owner
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::optional<CopyData> copyData;         // SendMessage of WM_COPYDATA
    std::optional<std::u16string> className;  // FindWindow; nullopt matches any
    std::optional<std::u16string> title;
    POINT from{};             // Click (the point), Drag
    POINT to{};               // Drag
    std::uint8_t how = 0;     // Click: 0 left, 1 right; TrayClick: TrayClickKind
    std::uint32_t item = 0;   // TrayClick: icon id; ChooseMenu: item id
    std::int32_t answer = 0;  // AnswerBox
};

struct DesktopReply {
    std::uint32_t id = 0;
    ReplyStatus status = ReplyStatus::Ok;
    std::int64_t result = 0;
    std::string payload;
};

// What a process shows of itself to the control tool (the Describe reply's payload).
struct ProcessView {
    std::uint32_t pid = 0;
    unsigned slot = 0;
    std::vector<WindowInfo> windows;     // as DesktopControl::Windows(); the desktop's own left out
    std::vector<TrayIcon> tray;          // the icon handles stay behind
    std::vector<PopupMenuRecord> menus;  // open ones
    std::vector<MessageBoxRecord> boxes;  // open ones
};

std::string EncodeRequest(const DesktopRequest& request);
std::optional<DesktopRequest> DecodeRequest(std::string_view body);
std::string EncodeReply(const DesktopReply& reply);
std::optional<DesktopReply> DecodeReply(std::string_view body);
std::string EncodeProcessView(const ProcessView& view);
std::optional<ProcessView> DecodeProcessView(std::string_view payload);

// The kind at the front of a body (nullopt for an empty body).
std::optional<FrameKind> PeekKind(std::string_view body);

// System messages whose parameters hold pointers into the sender's memory: they cannot
// cross processes (WM_COPYDATA, whose data is copied, aside).
bool CarriesPointer(UINT message);

}  // namespace lumeno::win32
