// File-system operations that fail at one chosen step, for the saver's and the
// registry's failure tests. Steps are counted across every operation in call order.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "win32/base/FileSystemOps.h"

namespace lumeno::win32::testing {

class FaultyFileSystem : public FileSystemOps {
public:
    enum class Fault {
        None,
        Fail,   // the step fails with `error`; later steps (clean-up) work
        Crash,  // the process dies at the step: it and every later step do nothing
    };

    FaultyFileSystem(Fault fault = Fault::None, int failAt = -1, int error = EIO)
        : fault_(fault), failAt_(failAt), error_(error) {}

    // Steps taken so far, e.g. "open", "write", "fsync", "close", "rename".
    const std::vector<std::string>& steps() const { return steps_; }
    // At most this many bytes per write, so that a save takes several writes.
    void LimitWrites(std::size_t bytes) { writeLimit_ = bytes; }

    int Open(const char* path, int flags, mode_t mode, int& fd) override;
    int Write(int fd, const char* data, std::size_t size, std::size_t& written) override;
    int Fsync(int fd) override;
    int Close(int fd) override;
    int Rename(const char* from, const char* to) override;
    int RenameNoReplace(const char* from, const char* to) override;
    int Unlink(const char* path) override;

private:
    // 0 to go on with the real operation, else the error to report.
    int Step(const char* name);

    Fault fault_;
    int failAt_;
    int error_;
    std::size_t writeLimit_ = static_cast<std::size_t>(-1);
    std::vector<std::string> steps_;
};

}  // namespace lumeno::win32::testing
