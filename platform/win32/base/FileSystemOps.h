// The file-system operations the registry's saver and loader make, behind one interface,
// so that a test can make any single step fail (a full disk, an I/O error, a crash)
// and see what is left on disk. The program uses Real(), plain POSIX calls.
//
// Every operation returns 0 or the errno value it failed with; EINTR is retried inside.
//
// Thread: Real() is stateless and may be used from any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace lumeno::win32 {

class FileSystemOps {
public:
    virtual ~FileSystemOps() = default;

    virtual int Open(const char* path, int flags, mode_t mode, int& fd);
    // Writes some of `size` bytes (at least one) and tells how many.
    virtual int Write(int fd, const char* data, std::size_t size, std::size_t& written);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    // Renames only when `to` does not exist (EEXIST otherwise).
    virtual int RenameNoReplace(const char* from, const char* to);
    virtual int Unlink(const char* path);

    static FileSystemOps& Real();
};

}  // namespace lumeno::win32
