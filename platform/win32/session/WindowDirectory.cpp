/*
 * Turns a list of windows into bytes and back, and keeps those bytes in one file per slot. Write
 * goes through a second file and a rename; Read asks first whether the slot is announced, then
 * loads the file within a size bound and decodes it. Encode and Decode must change together, since
 * the bytes carry no version or field names.
 */
#include "win32/session/WindowDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "win32/session/DesktopSlot.h"
#include "win32/session/FrameReader.h"
#include "win32/session/FrameWriter.h"

namespace lumeno::win32 {
namespace {

// A handle and a flag: the least a window takes.
constexpr std::size_t kMinEntry = 5;

// write may take only part of the bytes, so the loop drops what went out and goes on with the
// rest.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file's bytes when it is a regular file of this user of at most kMaxFileSize bytes.
// (A published file never changes: its owner writes a new one and renames it over.)
std::optional<std::string> ReadBounded(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO with no writer; O_NOFOLLOW
    // makes it fail on a symbolic link.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    // Checks the opened descriptor, not the path, so the file examined is the one read.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
        std::string read;
        char block[64 * 1024];
        ssize_t got = 0;
        while (read.size() <= WindowDirectory::kMaxFileSize) {
            got = ::read(fd, block, sizeof block);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            read.append(block, static_cast<std::size_t>(got));
        }
        // got is 0 only when the end was reached: a read error leaves it negative, and a file over
        // the bound leaves the loop with it positive.
        if (got == 0 && read.size() <= WindowDirectory::kMaxFileSize) bytes = std::move(read);
    }
    close(fd);
    return bytes;
}

}  // namespace

std::string WindowDirectory::Encode(const std::vector<DirectoryEntry>& entries) {
    FrameWriter w;
    w.U32(static_cast<std::uint32_t>(entries.size()));
    for (const DirectoryEntry& entry : entries) {
        w.U32(entry.handle);
        w.U8(entry.topLevel ? 1 : 0);
        // Any other window ends after its flag, in kMinEntry bytes; a list of one such window
        // takes 4 + 5 = 9.
        if (!entry.topLevel) continue;
        w.Text(entry.className);
        w.Text(entry.title);
    }
    return w.body();
}

std::optional<std::vector<DirectoryEntry>> WindowDirectory::Decode(std::string_view bytes) {
    FrameReader r(bytes);
    std::vector<DirectoryEntry> entries;
    // A count the bytes cannot hold yields 0 and fails the reader, so the loop is skipped and
    // Complete() refuses the result.
    for (std::uint32_t n = r.Count(kMinEntry); n > 0 && r.ok(); --n) {
        DirectoryEntry entry;
        entry.handle = r.U32();
        const std::uint8_t topLevel = r.U8();
        if (topLevel > 1) return std::nullopt;
        entry.topLevel = topLevel == 1;
        if (entry.topLevel) {
            entry.className = r.Text();
            entry.title = r.Text();
        }
        entries.push_back(std::move(entry));
    }
    if (!r.Complete()) return std::nullopt;
    return entries;
}

std::string WindowDirectory::PathOf(const std::string& folder, unsigned slot) {
    return folder + "/" + std::to_string(slot) + ".windows";
}

bool WindowDirectory::Write(const std::string& folder, unsigned slot, std::string_view bytes) {
    const std::string path = PathOf(folder, slot);
    const std::string next = path + ".new";
    // O_TRUNC empties a .new file left by an earlier write that did not finish.
    const int fd = open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes);
    // close stands first so that it runs even after a failed write; the rename is reached only
    // when both succeeded, so readers never find a partial file under the final name.
    if (close(fd) != 0 || !written || rename(next.c_str(), path.c_str()) != 0) {
        unlink(next.c_str());
        return false;
    }
    return true;
}

std::optional<std::vector<DirectoryEntry>> WindowDirectory::Read(const std::string& folder,
                                                                 unsigned slot) {
    if (!DesktopSlot::IsAnnounced(folder, slot)) return std::nullopt;
    const std::optional<std::string> bytes = ReadBounded(PathOf(folder, slot));
    if (!bytes) return std::nullopt;
    return Decode(*bytes);
}

void WindowDirectory::Remove(const std::string& folder, unsigned slot) {
    unlink(PathOf(folder, slot).c_str());
}

}  // namespace lumeno::win32
