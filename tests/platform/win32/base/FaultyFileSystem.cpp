/*
 * Passes file operations to the real file system until a chosen step, then reports an error in
 * place of the call. Each operation asks Step first, which records the name and decides.
 */
#include "platform/win32/base/FaultyFileSystem.h"

#include <unistd.h>

#include <algorithm>

namespace lumeno::win32::testing {

int FaultyFileSystem::Step(const char* name) {
    // Counted from 0 before the name is added: with failAt_ 2, Fail hits only the third step,
    // Crash the third and all later ones.
    const int index = static_cast<int>(steps_.size());
    steps_.emplace_back(name);
    if (fault_ == Fault::Fail && index == failAt_) return error_;
    if (fault_ == Fault::Crash && index >= failAt_) return error_;
    return 0;
}

int FaultyFileSystem::Open(const char* path, int flags, mode_t mode, int& fd) {
    if (const int error = Step("open")) return error;
    return Real().Open(path, flags, mode, fd);
}

int FaultyFileSystem::Write(int fd, const char* data, std::size_t size, std::size_t& written) {
    written = 0;
    if (const int error = Step("write")) return error;
    // With a limit of 4, a 10-byte write passes on 4 bytes at most, and the caller has to come
    // back for the rest.
    return Real().Write(fd, data, std::min(size, writeLimit_), written);
}

int FaultyFileSystem::Fsync(int fd) {
    if (const int error = Step("fsync")) return error;
    return Real().Fsync(fd);
}

int FaultyFileSystem::Close(int fd) {
    if (const int error = Step("close")) {
        // A dead process's descriptors close with it; a failed close is gone all the same.
        close(fd);
        return error;
    }
    return Real().Close(fd);
}

int FaultyFileSystem::Rename(const char* from, const char* to) {
    if (const int error = Step("rename")) return error;
    return Real().Rename(from, to);
}

int FaultyFileSystem::RenameNoReplace(const char* from, const char* to) {
    if (const int error = Step("rename-noreplace")) return error;
    return Real().RenameNoReplace(from, to);
}

int FaultyFileSystem::Unlink(const char* path) {
    if (const int error = Step("unlink")) return error;
    return Real().Unlink(path);
}

}  // namespace lumeno::win32::testing
