/*
 * Turns requests, replies, process views and sound histories into byte strings and back, keeping
 * no state between calls. A request starts with its kind byte and its id, and its fields follow in
 * the order of the request type's Fields tuple, which encoder and decoder both walk, so the order
 * is stated once. Windows, tray icons, menus, boxes and sounds are coded by hand, and there the
 * reader must repeat the writer's order, since the bytes name no fields. The decoders for whole
 * bodies read first and judge at the end, and return nullopt rather than a half-filled result.
 */
#include "win32/session/DesktopProtocol.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "win32/session/FrameReader.h"
#include "win32/session/FrameWriter.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// Smallest encodings, for counts read from a body.
constexpr std::size_t kMinRect = 16;
// In WriteWindow's order: three handles, two empty texts (a 4-byte length each), three rectangles,
// style and exStyle, the flag and alpha bytes, raisedAt and the region count, 90 bytes in all. A
// field added to WriteWindow must be added here too.
constexpr std::size_t kMinWindow = 4 * 3 + 4 + 4 + 16 * 3 + 4 * 2 + 2 + 8 + 4;
constexpr std::size_t kMinTrayIcon = 4 + 4 + 4 + 4;
constexpr std::size_t kMinMenuItem = 8 + 4 + 4;
// Owner, flags, point and item count: 20 bytes for a menu without items.
constexpr std::size_t kMinMenu = 4 + 4 + 8 + 4;
constexpr std::size_t kMinBox = 4 + 4 + 4 + 4;
constexpr std::size_t kMinSound = 4 + 4 + 1;

void WritePoint(FrameWriter& w, POINT p) {
    w.I32(p.x);
    w.I32(p.y);
}

POINT ReadPoint(FrameReader& r) {
    // x is read in a statement of its own, so that it is taken before y, as WritePoint puts them.
    const LONG x = r.I32();
    return POINT{x, r.I32()};
}

void WriteRect(FrameWriter& w, const RECT& rect) {
    for (LONG v : {rect.left, rect.top, rect.right, rect.bottom}) w.I32(v);
}

RECT ReadRect(FrameReader& r) {
    RECT rect;
    rect.left = r.I32();
    rect.top = r.I32();
    rect.right = r.I32();
    rect.bottom = r.I32();
    return rect;
}

// One field of a request, by its type (the encodings DesktopProtocol.h lists).
void WriteField(FrameWriter& w, std::uint32_t v) { w.U32(v); }
// The overload is picked by the field's declared type, so changing a field's type in a request
// also changes its encoding: from uint32_t to uint64_t it grows from U32 to U64.
void WriteField(FrameWriter& w, std::uint64_t v) { w.U64(v); }
void WriteField(FrameWriter& w, std::int32_t v) { w.I32(v); }
void WriteField(FrameWriter& w, std::int64_t v) { w.I64(v); }
void WriteField(FrameWriter& w, POINT p) { WritePoint(w, p); }
void WriteField(FrameWriter& w, const RECT& rect) { WriteRect(w, rect); }
void WriteField(FrameWriter& w, const std::string& bytes) { w.Bytes(bytes); }
void WriteField(FrameWriter& w, const std::u16string& text) { w.Text(text); }
// An enum travels as one byte, so its values must stay within 0 to 255; 300 would arrive as 44.
template <class E>
requires std::is_enum_v<E>
void WriteField(FrameWriter& w, E v) { w.U8(static_cast<std::uint8_t>(v)); }
// The comma fold runs left to right, so the parts go out in the order of the Fields tuple, with
// nothing around them to mark a nested structure.
void WriteField(FrameWriter& w, const CopyData& data) {
    std::apply([&](const auto&... field) { (WriteField(w, field), ...); }, data.Fields(data));
}
// A presence byte comes first, and an absent value takes that byte alone. The overload for the
// wrapped type is looked up among those declared above, so a new field type needs its overload
// before this one to work inside an optional.
template <class T>
void WriteField(FrameWriter& w, const std::optional<T>& value) {
    w.U8(value ? 1 : 0);
    if (value) WriteField(w, *value);
}

void ReadField(FrameReader& r, std::uint32_t& v) { v = r.U32(); }
void ReadField(FrameReader& r, std::uint64_t& v) { v = r.U64(); }
void ReadField(FrameReader& r, std::int32_t& v) { v = r.I32(); }
void ReadField(FrameReader& r, std::int64_t& v) { v = r.I64(); }
void ReadField(FrameReader& r, POINT& p) { p = ReadPoint(r); }
void ReadField(FrameReader& r, RECT& rect) { rect = ReadRect(r); }
void ReadField(FrameReader& r, std::string& bytes) { bytes = r.Bytes(); }
void ReadField(FrameReader& r, std::u16string& text) { text = r.Text(); }
template <class E>
requires std::is_enum_v<E>
void ReadField(FrameReader& r, E& v) {
    v = static_cast<E>(r.U8());  // the request's Valid() checks the range
}
// Fields must yield references to the members: the reads assign through them, straight into
// `data`.
void ReadField(FrameReader& r, CopyData& data) {
    std::apply([&](auto&... field) { (ReadField(r, field), ...); }, data.Fields(data));
}
template <class T>
void ReadField(FrameReader& r, std::optional<T>& value) {
    value.reset();
    if (!r.Flag()) return;
    // emplace makes a default value first and the read then fills it, so T must be default
    // constructible.
    ReadField(r, value.emplace());
}

// The check is found at compile time, and a request type without one passes. The call is tried on
// a const object, so a Valid() that is not const counts as absent and is silently skipped.
template <class Request>
bool IsValid(const Request& request) {
    if constexpr (requires { request.Valid(); }) {
        return request.Valid();
    } else {
        return true;
    }
}

// Fields are read without a check after each one. ok() is asked once at the end, before Valid(),
// so that the range check judges only values that were really read.
template <class Request>
std::optional<DesktopRequestBody> DecodeAs(FrameReader& r) {
    Request request;
    std::apply([&](auto&... field) { (ReadField(r, field), ...); }, Request::Fields(request));
    if (!r.ok() || !IsValid(request)) return std::nullopt;
    return DesktopRequestBody(std::move(request));
}

template <std::size_t I>
using RequestAt = std::variant_alternative_t<I, DesktopRequestBody>;

// Compares each pair of kinds once. Reply is barred as well, because replies have their own
// decoder. DecodeBody takes the first row that matches, so of two requests sharing a kind the
// later one could never be decoded.
template <std::size_t... I>
constexpr bool KindsAreDistinct(std::index_sequence<I...>) {
    constexpr FrameKind kinds[] = {RequestAt<I>::kKind...};
    for (std::size_t a = 0; a < sizeof...(I); ++a) {
        if (kinds[a] == FrameKind::Reply) return false;
        for (std::size_t b = a + 1; b < sizeof...(I); ++b) {
            if (kinds[a] == kinds[b]) return false;
        }
    }
    return true;
}

// Both the check below and the decoder table are built from these indexes, so a new alternative of
// DesktopRequestBody enters both by itself; it needs only kKind and Fields, and Valid() where its
// range is limited.
constexpr auto kRequestIndexes =
    std::make_index_sequence<std::variant_size_v<DesktopRequestBody>>{};
static_assert(KindsAreDistinct(kRequestIndexes), "every request has a frame kind of its own");

// The request of this kind, read from the rest of the body; nullopt for a kind that is no
// request (a reply, an unknown value) and for fields out of range.
template <std::size_t... I>
std::optional<DesktopRequestBody> DecodeBody(FrameKind kind, FrameReader& r,
                                             std::index_sequence<I...>) {
    using Decoder = std::optional<DesktopRequestBody> (*)(FrameReader&);
    // One row per alternative, pairing its kind with its own DecodeAs, which turns a kind known
    // only at run time into a static type.
    static constexpr std::pair<FrameKind, Decoder> kDecoders[] = {
        {RequestAt<I>::kKind, &DecodeAs<RequestAt<I>>}...};
    for (const auto& [requestKind, decode] : kDecoders) {
        if (requestKind == kind) return decode(r);
    }
    return std::nullopt;
}

std::optional<DesktopRequestBody> DecodeBody(FrameKind kind, FrameReader& r) {
    return DecodeBody(kind, r, kRequestIndexes);
}

// Handles travel as their 32-bit values, whatever the size of a pointer.
void WriteHandle(FrameWriter& w, HWND h) { w.U32(HandleValue(h)); }
HWND ReadHandle(FrameReader& r) { return HandleFromValue(r.U32()); }

// These bits are part of the encoding, so both ends must agree on them. The eight fill the byte: a
// ninth needs a wider field in WriteWindow, ReadWindow and kMinWindow.
enum WindowFlags : std::uint8_t {
    kVisible = 1,
    kMinimized = 2,
    kMaximized = 4,
    kTopmost = 8,
    kLayered = 16,
    kRegion = 32,
    kUpdatePending = 64,
    kOnScreen = 128,
};

enum SoundBits : std::uint8_t { kFromResource = 1, kFound = 2 };

void WriteWindow(FrameWriter& w, const WindowInfo& info) {
    WriteHandle(w, info.handle);
    WriteHandle(w, info.parent);
    WriteHandle(w, info.owner);
    w.Text(info.className);
    w.Text(info.text);
    WriteRect(w, info.rect);
    WriteRect(w, info.client);
    WriteRect(w, info.normalRect);
    w.U32(info.style);
    w.U32(info.exStyle);
    // For example, a visible, topmost window that is on screen gives 1 + 8 + 128 = 137.
    w.U8(static_cast<std::uint8_t>(
        (info.visible ? kVisible : 0) | (info.minimized ? kMinimized : 0) |
        (info.maximized ? kMaximized : 0) | (info.topmost ? kTopmost : 0) |
        (info.layered ? kLayered : 0) | (info.hasRegion ? kRegion : 0) |
        (info.updatePending ? kUpdatePending : 0) | (info.onScreen ? kOnScreen : 0)));
    w.U8(info.alpha);
    w.I64(info.raisedAt);
    w.U32(static_cast<std::uint32_t>(info.region.size()));
    for (const RECT& r : info.region) WriteRect(w, r);
}

WindowInfo ReadWindow(FrameReader& r) {
    WindowInfo info;
    info.handle = ReadHandle(r);
    info.parent = ReadHandle(r);
    info.owner = ReadHandle(r);
    info.className = r.Text();
    info.text = r.Text();
    info.rect = ReadRect(r);
    info.client = ReadRect(r);
    info.normalRect = ReadRect(r);
    info.style = r.U32();
    info.exStyle = r.U32();
    const std::uint8_t flags = r.U8();
    info.visible = flags & kVisible;
    info.minimized = flags & kMinimized;
    info.maximized = flags & kMaximized;
    info.topmost = flags & kTopmost;
    info.layered = flags & kLayered;
    info.hasRegion = flags & kRegion;
    info.updatePending = flags & kUpdatePending;
    info.onScreen = flags & kOnScreen;
    info.alpha = r.U8();
    info.raisedAt = r.I64();
    // The loop also ends when a read fails, so a body cut short does not run through the whole
    // count it claims. A region of three rectangles takes 4 + 3 * 16 = 52 bytes, count included.
    for (std::uint32_t n = r.Count(kMinRect); n > 0 && r.ok(); --n)
        info.region.push_back(ReadRect(r));
    return info;
}

void WriteMenu(FrameWriter& w, const PopupMenuRecord& menu) {
    WriteHandle(w, menu.owner);
    w.U32(menu.flags);
    WritePoint(w, menu.at);
    w.U32(static_cast<std::uint32_t>(menu.items.size()));
    for (const MenuChoiceItem& item : menu.items) {
        w.U64(item.id);
        w.Text(item.text);
        w.U32(item.flags);
    }
}

PopupMenuRecord ReadMenu(FrameReader& r) {
    PopupMenuRecord menu;
    menu.owner = ReadHandle(r);
    menu.flags = r.U32();
    menu.at = ReadPoint(r);
    // An item is appended before ok() is asked again, so the last one may be only partly read;
    // DecodeProcessView's final check decides whether the menu is used at all.
    for (std::uint32_t n = r.Count(kMinMenuItem); n > 0 && r.ok(); --n) {
        MenuChoiceItem item{};
        item.id = static_cast<UINT_PTR>(r.U64());
        item.text = r.Text();
        item.flags = r.U32();
        menu.items.push_back(std::move(item));
    }
    return menu;
}

}  // namespace

// The byte is not checked against the known kinds, so the caller may get a value that FrameKind
// does not name. Going through unsigned char keeps bytes from 0x80 up positive where char is
// signed: 0xC8 gives 200, not -56.
std::optional<FrameKind> PeekKind(std::string_view body) {
    if (body.empty()) return std::nullopt;
    return static_cast<FrameKind>(static_cast<unsigned char>(body[0]));
}

std::string EncodeRequest(const DesktopRequest& request) {
    FrameWriter w;
    std::visit(
        [&](const auto& body) {
            w.U8(static_cast<std::uint8_t>(body.kKind));
            w.U32(request.id);
            std::apply([&](const auto&... field) { (WriteField(w, field), ...); },
                       body.Fields(body));
        },
        request.body);
    return w.body();
}

std::optional<DesktopRequest> DecodeRequest(std::string_view body) {
    FrameReader r(body);
    const auto kind = static_cast<FrameKind>(r.U8());
    DesktopRequest request;
    request.id = r.U32();
    std::optional<DesktopRequestBody> decoded = DecodeBody(kind, r);
    // DecodeAs has vouched only for the fields it read; Complete() is asked here about the body as
    // a whole.
    if (!decoded || !r.Complete()) return std::nullopt;
    request.body = std::move(*decoded);
    return request;
}

// The fixed part is 1 + 4 + 1 + 8 = 14 bytes: kind, id, status and result. The payload follows as
// opaque bytes, with an encoding that depends on the request answered.
std::string EncodeReply(const DesktopReply& reply) {
    FrameWriter w;
    w.U8(static_cast<std::uint8_t>(FrameKind::Reply));
    w.U32(reply.id);
    w.U8(static_cast<std::uint8_t>(reply.status));
    w.I64(reply.result);
    w.Bytes(reply.payload);
    return w.body();
}

std::optional<DesktopReply> DecodeReply(std::string_view body) {
    FrameReader r(body);
    if (static_cast<FrameKind>(r.U8()) != FrameKind::Reply) return std::nullopt;
    DesktopReply reply;
    reply.id = r.U32();
    const std::uint8_t status = r.U8();
    reply.result = r.I64();
    reply.payload = r.Bytes();
    // The status stays a plain number until it passes this check. TooLarge must remain the highest
    // status: one added after it would be refused here.
    if (!r.Complete() || status > static_cast<std::uint8_t>(ReplyStatus::TooLarge))
        return std::nullopt;
    reply.status = static_cast<ReplyStatus>(status);
    return reply;
}

std::string EncodeProcessView(const ProcessView& view) {
    FrameWriter w;
    w.U32(view.pid);
    // One byte is enough for slots up to 255; 256 would arrive as 0.
    w.U8(static_cast<std::uint8_t>(view.slot));
    w.U32(static_cast<std::uint32_t>(view.windows.size()));
    for (const WindowInfo& info : view.windows) WriteWindow(w, info);
    w.U32(static_cast<std::uint32_t>(view.tray.size()));
    for (const TrayIcon& icon : view.tray) {
        WriteHandle(w, icon.owner);
        w.U32(icon.id);
        w.U32(icon.callbackMessage);
        w.Text(icon.tip);
    }
    w.U32(static_cast<std::uint32_t>(view.menus.size()));
    for (const PopupMenuRecord& menu : view.menus) WriteMenu(w, menu);
    w.U32(static_cast<std::uint32_t>(view.boxes.size()));
    for (const MessageBoxRecord& box : view.boxes) {
        WriteHandle(w, box.owner);
        w.Text(box.text);
        w.Text(box.caption);
        w.U32(box.type);
    }
    return w.body();
}

// The four lists come in a fixed order: windows, tray icons, menus, boxes. Each has its own count,
// so an empty list still takes four bytes.
std::optional<ProcessView> DecodeProcessView(std::string_view payload) {
    FrameReader r(payload);
    ProcessView view;
    view.pid = r.U32();
    view.slot = r.U8();
    for (std::uint32_t n = r.Count(kMinWindow); n > 0 && r.ok(); --n)
        view.windows.push_back(ReadWindow(r));
    for (std::uint32_t n = r.Count(kMinTrayIcon); n > 0 && r.ok(); --n) {
        TrayIcon icon;
        icon.owner = ReadHandle(r);
        icon.id = r.U32();
        icon.callbackMessage = r.U32();
        icon.tip = r.Text();
        view.tray.push_back(std::move(icon));
    }
    for (std::uint32_t n = r.Count(kMinMenu); n > 0 && r.ok(); --n)
        view.menus.push_back(ReadMenu(r));
    for (std::uint32_t n = r.Count(kMinBox); n > 0 && r.ok(); --n) {
        MessageBoxRecord box;
        box.owner = ReadHandle(r);
        box.text = r.Text();
        box.caption = r.Text();
        box.type = r.U32();
        view.boxes.push_back(std::move(box));
    }
    if (!r.Complete()) return std::nullopt;
    return view;
}

std::string EncodeSoundHistory(const SoundHistory& history) {
    FrameWriter w;
    w.U64(history.older);
    w.U32(static_cast<std::uint32_t>(history.newest.size()));
    for (const SoundRecord& sound : history.newest) {
        w.Text(sound.name);
        w.U32(sound.flags);
        w.U8(static_cast<std::uint8_t>((sound.fromResource ? kFromResource : 0) |
                                       (sound.found ? kFound : 0)));
    }
    return w.body();
}

std::optional<SoundHistory> DecodeSoundHistory(std::string_view payload) {
    FrameReader r(payload);
    SoundHistory history;
    history.older = r.U64();
    for (std::uint32_t n = r.Count(kMinSound); n > 0 && r.ok(); --n) {
        SoundRecord sound;
        sound.name = r.Text();
        sound.flags = r.U32();
        const std::uint8_t bits = r.U8();
        // The highest valid value is 1 + 2 = 3. A byte of 4 or more has a bit without a meaning
        // here and rejects the whole history, not just this sound.
        if (bits > (kFromResource | kFound)) return std::nullopt;
        sound.fromResource = bits & kFromResource;
        sound.found = bits & kFound;
        history.newest.push_back(std::move(sound));
    }
    if (!r.Complete()) return std::nullopt;
    return history;
}

// A message not in the table counts as carrying plain integers, those from WM_USER up included, so
// one with a pointer must be entered here to be held back. WM_COPYDATA is absent because its data
// travels as a CopyData.
bool CarriesPointer(UINT message) {
    static constexpr UINT kPointerMessages[] = {
        WM_CREATE,
        WM_SETTEXT,
        WM_GETTEXT,
        0x001A,  // WM_SETTINGCHANGE
        0x001B,  // WM_DEVMODECHANGE
        WM_GETMINMAXINFO,
        WM_DRAWITEM,
        0x002C,  // WM_MEASUREITEM
        0x002D,  // WM_DELETEITEM
        0x0039,  // WM_COMPAREITEM
        WM_WINDOWPOSCHANGING,
        WM_WINDOWPOSCHANGED,
        0x004E,  // WM_NOTIFY
        0x0053,  // WM_HELP
        0x007C,  // WM_STYLECHANGING
        0x007D,  // WM_STYLECHANGED
        WM_NCCREATE,
        WM_NCCALCSIZE,
        0x0087,  // WM_GETDLGCODE
        0x0213,  // WM_NEXTMENU
        WM_SIZING,
        WM_MOVING,
        0x0219,  // WM_DEVICECHANGE
        0x0220,  // WM_MDICREATE
    };
    return std::find(std::begin(kPointerMessages), std::end(kPointerMessages), message) !=
           std::end(kPointerMessages);
}

// A timer's lParam is the address of its procedure, which means nothing in another process, where
// dispatching the message would call it. WM_TIMER with lParam 0 passes.
bool MayCross(UINT message, std::int64_t lParam) {
    return !CarriesPointer(message) && !(message == WM_TIMER && lParam != 0);
}

}  // namespace lumeno::win32
