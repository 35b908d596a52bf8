/*
 * Save runs the steps in order: WriteTemporary puts the bytes on disk under a fresh name, Rename
 * swaps them in, and SyncFolder makes the new folder entry durable. Each step yields 0 or an
 * errno, and the file calls go through ops_, so a substitute can fail a chosen one. WriteTemporary
 * cleans up after itself, which leaves Save to unlink only when the rename fails.
 */
#include "win32/base/AtomicFileSaver.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace lumeno::win32 {
namespace {

std::string TemporaryName(const std::string& path) {
    // The pid keeps processes apart and the atomic counter keeps threads of one process apart.
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

SaveResult AtomicFileSaver::Save(const std::string& path, std::string_view contents) {
    const std::string temporary = TemporaryName(path);
    if (const int error = WriteTemporary(temporary, contents)) return {error, false};
    if (const int error = ops_.Rename(temporary.c_str(), path.c_str())) {
        ops_.Unlink(temporary.c_str());
        return {error, false};
    }
    return {SyncFolder(path), true};
}

// Writes, syncs and closes the temporary file; on failure nothing of it is left.
int AtomicFileSaver::WriteTemporary(const std::string& temporary, std::string_view contents) {
    int fd = -1;
    // O_EXCL refuses a name that is already taken, and this return unlinks nothing because that
    // file is not ours.
    if (const int error =
            ops_.Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600, fd)) {
        return error;
    }
    int error = 0;
    // A write may take fewer bytes than offered: if 4 of 10 go out, the next call gets the other
    // 6.
    for (std::size_t done = 0; done < contents.size() && error == 0;) {
        std::size_t written = 0;
        error = ops_.Write(fd, contents.data() + done, contents.size() - done, written);
        if (error == 0 && written == 0) error = EIO;  // no progress: give up, do not spin
        done += written;
    }
    if (error == 0) error = ops_.Fsync(fd);
    const int closeError = ops_.Close(fd);
    if (error == 0) error = closeError;
    if (error != 0) ops_.Unlink(temporary.c_str());
    return error;
}

int AtomicFileSaver::SyncFolder(const std::string& path) {
    int fd = -1;
    if (const int error =
            ops_.Open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, fd)) {
        return error;
    }
    const int error = ops_.Fsync(fd);
    const int closeError = ops_.Close(fd);
    return error != 0 ? error : closeError;
}

}  // namespace lumeno::win32
