// The windows of one process of a desktop session, published in the sockets folder as
// <folder>/<slot>.windows, so that other processes answer FindWindowW and IsWindow without
// asking it: a process that is stopped, hung or busy still has its windows, as a hung
// program's windows stay on a Windows desktop.
//
// The owner rewrites its file whenever its windows change (DesktopLink::Publish), in one
// step (a new file renamed over the old), so a reader sees the whole of one version. The
// file is trusted no more than a peer is: it is read only when it is a regular file of this
// user (never through a link) and at most kMaxFileSize bytes, and it is used only while
// the slot's holder has announced itself (DesktopSlot::IsAnnounced), which it does after
// replacing or removing the file: so what a process that ended left behind names no
// window, neither while the slot is free nor while a new holder joins.
//
// Contents (FrameReader fields): a count (u32), then per window its handle (u32), whether it
// is top-level (u8, 0 or 1) and, for a top-level window only, its class name and title
// (texts); top-level windows come in the owner's z-order, front first. Anything else —
// trailing bytes, a count the bytes cannot hold — is no directory.
//
// Thread: pure functions over the file system; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::win32 {

struct DirectoryEntry {
    std::uint32_t handle = 0;
    bool topLevel = false;
    std::u16string className;
    std::u16string title;
    bool operator==(const DirectoryEntry&) const = default;
};

class WindowDirectory {
public:
    static constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

    static std::string Encode(const std::vector<DirectoryEntry>& entries);
    static std::optional<std::vector<DirectoryEntry>> Decode(std::string_view bytes);

    static std::string PathOf(const std::string& folder, unsigned slot);
    // Replaces the slot's file with `bytes`; false when it could not be written (the old
    // one stays).
    static bool Write(const std::string& folder, unsigned slot, std::string_view bytes);
    // The windows the slot's holder published; nullopt when no announced holder has the
    // slot, or its
    // file is missing, not a regular file of this user, too large or not a directory.
    static std::optional<std::vector<DirectoryEntry>> Read(const std::string& folder,
                                                           unsigned slot);
    static void Remove(const std::string& folder, unsigned slot);
};

}  // namespace lumeno::win32
