// The desktop protocol: what the processes of one desktop session, and the desktop control
// tool, say to each other over the processes' window sockets (FramedSocket frames).
//
// A request's body is its kind (u8), its id (u32) and its fields in the order its
// declaration lists them (DesktopRequests.h): integers little-endian at their width, enums
// as u8, a POINT as x i32 then y i32, a RECT as left, top, right, bottom i32, an optional as a flag
// u8 and then the value when present, texts as a u32 count of UTF-16 units and the units, bytes as
// a u32 count and the bytes. A Reply is its kind, the request's id, status u8, result i64 and
// payload bytes. Requests go from the side that connected to the side that serves the socket; each
// gets one Reply with its id on the same connection (PostMessage gets none). A body that does not
// decode completely is malformed: the receiver drops it and ends the connection.
//
// Thread: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/session/DesktopRequests.h"
#include "win32/win32u/ModalAnswers.h"
#include "win32/win32u/Recorder.h"
#include "win32/win32u/TrayArea.h"
#include "win32/win32u/WindowInfo.h"

namespace lumeno::win32 {

enum class ReplyStatus : std::uint8_t {
    Ok = 0,
    NoWindow = 1,  // the handle names no window of the serving process
    Refused = 2,   // the message may not cross processes
    Failed = 3,    // a control request that could not be done (payload: why, UTF-8)
    TooLarge = 4,  // a picture that does not fit one frame (result: PictureSizeResult)
};

// The size a TooLarge reply carries in its result.
inline std::int64_t PictureSizeResult(int width, int height) {
    return static_cast<std::int64_t>(width) << 32 | static_cast<std::uint32_t>(height);
}
inline SIZE PictureSizeOf(std::int64_t result) {
    return SIZE{static_cast<LONG>(result >> 32), static_cast<LONG>(result & 0xFFFFFFFF)};
}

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

// What a process played (the Sounds reply's payload): its newest sounds, oldest first, and
// how many it played before them.
struct SoundHistory {
    std::uint64_t older = 0;
    std::vector<SoundRecord> newest;
};

std::string EncodeRequest(const DesktopRequest& request);
std::optional<DesktopRequest> DecodeRequest(std::string_view body);
std::string EncodeReply(const DesktopReply& reply);
std::optional<DesktopReply> DecodeReply(std::string_view body);
std::string EncodeProcessView(const ProcessView& view);
std::optional<ProcessView> DecodeProcessView(std::string_view payload);
// A sound's name travels as text, its flags as u32, then u8 bits: 1 from a resource, 2 found.
std::string EncodeSoundHistory(const SoundHistory& history);
std::optional<SoundHistory> DecodeSoundHistory(std::string_view payload);

// The kind at the front of a body (nullopt for an empty body).
std::optional<FrameKind> PeekKind(std::string_view body);

// System messages whose parameters hold pointers into the sender's memory: they cannot
// cross processes (WM_COPYDATA, whose data is copied, aside).
bool CarriesPointer(UINT message);
// Whether a message with this lParam may reach another process's window: not one that
// carries pointers, nor a WM_TIMER that names a timer procedure (code of the sender's,
// which the receiver must never run).
bool MayCross(UINT message, std::int64_t lParam);

}  // namespace lumeno::win32
