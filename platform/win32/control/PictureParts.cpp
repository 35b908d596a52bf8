/*
 * Fetches a picture with one request where possible and falls back to tiles when the process
 * answers TooLarge, whose result carries the full size. Tiles are requested row by row over the
 * same client and copied into one bitmap. Every failure ends the fetch and comes back as the
 * string alternative, so a caller never gets a half-filled picture.
 */
#include "win32/control/PictureParts.h"

#include <algorithm>
#include <optional>

#include "win32/control/DesktopClient.h"
#include "win32/control/TerminalText.h"
#include "win32/gdi32/PngCodec.h"
#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::win32 {
namespace {

std::string NoAnswer(unsigned slot) {
    return "no answer from the process in desktop slot " + std::to_string(slot);
}

std::string Refusal(const DesktopReply& reply) {
    if (reply.status == ReplyStatus::NoWindow) return "no such top-level window";
    // The process's own words, quoted as every text from another process is.
    if (reply.payload.empty()) return "refused";
    return "refused: " + TerminalText::Quoted(Utf16FromUtf8(reply.payload));
}

// Copies `tile` into `picture` with its top-left corner at `at`, cut to the picture.
void Place(Bitmap& picture, const Bitmap& tile, POINT at) {
    // Only the right and bottom are cut, so `at` must not be negative. In a picture 300 wide, a
    // tile placed at x 256 gives at most 44 columns, even if the process sent a wider one.
    const int rows = std::min(tile.height, picture.height - static_cast<int>(at.y));
    const int columns = std::min(tile.width, picture.width - static_cast<int>(at.x));
    for (int y = 0; y < rows; ++y) {
        std::copy_n(
            tile.pixels.begin() + static_cast<std::ptrdiff_t>(y) * tile.width, columns,
            picture.pixels.begin() + static_cast<std::ptrdiff_t>(at.y + y) * picture.width + at.x);
    }
}

}  // namespace

PictureOrError FetchPicture(const std::string& folder, unsigned slot, std::uint32_t hwnd,
                            SnapshotKind what, std::chrono::milliseconds timeout) {
    std::unique_ptr<DesktopClient> client = DesktopClient::Connect(folder, slot);
    if (!client) return "the process in desktop slot " + std::to_string(slot) + " is gone";
    return FetchPicture(*client, hwnd, what, timeout);
}

PictureOrError FetchPicture(DesktopClient& client, std::uint32_t hwnd, SnapshotKind what,
                            std::chrono::milliseconds timeout) {
    // The empty part rectangle goes with the request for the whole picture; the tile requests
    // below name theirs.
    std::optional<DesktopReply> reply = client.Request(SnapshotRequest{hwnd, what, {}}, timeout);
    if (!reply) return NoAnswer(client.slot());
    if (reply->status == ReplyStatus::Ok) {
        std::optional<Bitmap> picture = DecodePng(reply->payload);
        if (!picture) return std::string("the picture does not decode");
        return std::move(*picture);
    }
    if (reply->status != ReplyStatus::TooLarge) return Refusal(*reply);
    // The size is the other process's word, so it is checked before it decides how much memory is
    // allocated and how many requests the loops make.
    const SIZE size = PictureSizeOf(reply->result);
    if (size.cx <= 0 || size.cy <= 0 || size.cx > kMaxPictureSide || size.cy > kMaxPictureSide) {
        return std::string("the picture's size is out of bounds");
    }
    Bitmap picture;
    picture.width = size.cx;
    picture.height = size.cy;
    // The cast comes first so that the product is computed as size_t, not as LONG. Pixels that a
    // short tile does not cover stay 0.
    picture.pixels.assign(static_cast<std::size_t>(size.cx) * size.cy, 0);
    for (LONG top = 0; top < size.cy; top += kTileSide) {
        for (LONG left = 0; left < size.cx; left += kTileSide) {
            // The last column and row are cut to the picture: a width of 600 gives tiles 0–256,
            // 256–512 and 512–600.
            const RECT part{left, top, std::min<LONG>(left + kTileSide, size.cx),
                            std::min<LONG>(top + kTileSide, size.cy)};
            // Each tile has the full timeout to itself, so a big picture may take many times
            // `timeout` in all.
            reply = client.Request(SnapshotRequest{hwnd, what, part}, timeout);
            if (!reply) return NoAnswer(client.slot());
            if (reply->status != ReplyStatus::Ok) return Refusal(*reply);
            std::optional<Bitmap> tile = DecodePng(reply->payload);
            if (!tile) return std::string("a part of the picture does not decode");
            Place(picture, *tile, POINT{left, top});
        }
    }
    return picture;
}

}  // namespace lumeno::win32
