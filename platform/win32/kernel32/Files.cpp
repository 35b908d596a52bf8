/*
 * Turns Win32 file calls into Linux system calls on file descriptors and reports failures through
 * the thread's last error, or through errno for _access. CreateFileW checks its arguments, maps
 * the path, opens a descriptor according to the disposition and stores it in a FileObject behind a
 * new handle. ReadFile and WriteFile look that object up again and check the access it was opened
 * with before they touch the descriptor. GetFileAttributesW and _access work from the path alone
 * and open nothing.
 */
#include "win32/kernel32/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "win32/kernel32/ErrnoMapping.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::win32 {
namespace {

// Owns the descriptor and closes it when the last reference goes. ReadFile and WriteFile hold a
// shared_ptr during the call, so a CloseHandle on another thread cannot close the descriptor under
// them.
class FileObject : public KernelObject {
public:
    FileObject(int fd, DWORD access) : fd_(fd), access_(access) {}
    ~FileObject() override { close(fd_); }
    int fd() const { return fd_; }
    bool CanRead() const { return (access_ & GENERIC_READ) != 0; }
    bool CanWrite() const { return (access_ & GENERIC_WRITE) != 0; }

private:
    int fd_;
    DWORD access_;
};

std::optional<std::string> LinuxPath(LPCWSTR windowsPath) {
    if (windowsPath == nullptr) return std::nullopt;
    return LinuxPathFromWindows(windowsPath);
}

// Keeps the slash when cutting off the last component, so "/a/b" tests "/a/" and "/x" tests "/"
// instead of an empty string. A bare name tests the current folder.
bool FolderExists(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat st {};
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Win32 code for an errno from opening or looking up `path`.
DWORD PathError(int error, const std::string& path) {
    if (error == ENOENT && !FolderExists(path)) return ERROR_PATH_NOT_FOUND;
    return Win32ErrorFromErrno(error);
}

int OpenFlags(DWORD access) {
    const bool read = (access & GENERIC_READ) != 0;
    const bool write = (access & GENERIC_WRITE) != 0;
    // The Linux access modes are values, not bits: O_RDONLY is 0, so both rights need O_RDWR
    // rather than an OR of the two. O_CLOEXEC keeps the descriptor out of programs started with
    // exec.
    return (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
}

struct Opened {
    int fd = -1;
    int error = 0;
    bool existed = false;
};

Opened OpenWithFlags(const std::string& path, int flags) {
    Opened result;
    do {
        result.fd = open(path.c_str(), flags, 0666);
    } while (result.fd < 0 && errno == EINTR);
    if (result.fd < 0) result.error = errno;
    return result;
}

// Creates the file if it is missing, otherwise opens it with `existingFlags`; retries
// when the file disappears or appears between the two attempts.
Opened CreateOrOpen(const std::string& path, int flags, int existingFlags) {
    for (;;) {
        // O_EXCL makes the existence test and the creation one atomic step, so `existed` is right
        // even if another process creates the file at the same moment.
        Opened created = OpenWithFlags(path, flags | O_CREAT | O_EXCL);
        if (created.fd >= 0 || created.error != EEXIST) return created;
        Opened existing = OpenWithFlags(path, flags | existingFlags);
        existing.existed = true;
        if (existing.fd >= 0 || existing.error != ENOENT) return existing;
    }
}

Opened OpenByDisposition(const std::string& path, int flags, DWORD disposition) {
    switch (disposition) {
        case CREATE_NEW:
            return OpenWithFlags(path, flags | O_CREAT | O_EXCL);
        case CREATE_ALWAYS:
            return CreateOrOpen(path, flags, O_TRUNC);
        case OPEN_EXISTING:
            return OpenWithFlags(path, flags);
        case OPEN_ALWAYS:
            return CreateOrOpen(path, flags, 0);
        // ValidRequest has already limited the value to 1 to 5, so only 5 arrives here.
        default:  // TRUNCATE_EXISTING
            return OpenWithFlags(path, flags | O_TRUNC);
    }
}

// Access 0xC0000000 (both rights) passes; 0 fails the first test and 0x80000001 the second, for
// its extra bit. Truncating also needs the write right.
bool ValidRequest(DWORD access, DWORD disposition) {
    if ((access & (GENERIC_READ | GENERIC_WRITE)) == 0) return false;
    if ((access & ~(GENERIC_READ | GENERIC_WRITE)) != 0) return false;
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return false;
    return disposition != TRUNCATE_EXISTING || (access & GENERIC_WRITE) != 0;
}

}  // namespace
}  // namespace lumeno::win32

using lumeno::win32::FileObject;
using lumeno::win32::KernelHandles;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
    using namespace lumeno::win32;
    if (fileName == nullptr || !ValidRequest(desiredAccess, creationDisposition)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::optional<std::string> path = LinuxPath(fileName);
    if (!path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const Opened opened = OpenByDisposition(*path, OpenFlags(desiredAccess), creationDisposition);
    if (opened.fd < 0) {
        SetLastError(PathError(opened.error, *path));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    // Opening a folder read-only succeeds on Linux, so it must be caught here. No FileObject owns
    // the descriptor yet, so this path closes it itself.
    if (fstat(opened.fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(opened.fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if ((flagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN) != 0) {
        posix_fadvise(opened.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    HANDLE handle = KernelHandles::Add(std::make_shared<FileObject>(opened.fd, desiredAccess));
    const bool reportsExisting =
        creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    // Set last, so that nothing done on the way here can change the value the caller reads.
    SetLastError(reportsExisting && opened.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
    std::shared_ptr<FileObject> object = KernelHandles::Get<FileObject>(file);
    if (!object) return FALSE;
    if (overlapped != nullptr || read == nullptr || (buffer == nullptr && toRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *read = 0;
    if (!object->CanRead()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto* bytes = static_cast<char*>(buffer);
    // `*read` is both the running offset and the result. With 6 bytes left and `toRead` 10, the
    // first call gives 6, the next gives 0 and ends the loop: TRUE with 6.
    while (*read < toRead) {
        const ssize_t got = ::read(object->fd(), bytes + *read, toRead - *read);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            SetLastError(lumeno::win32::Win32ErrorFromErrno(errno));
            return FALSE;
        }
        if (got == 0) break;
        *read += static_cast<DWORD>(got);
    }
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               LPOVERLAPPED overlapped) {
    std::shared_ptr<FileObject> object = KernelHandles::Get<FileObject>(file);
    if (!object) return FALSE;
    if (overlapped != nullptr || written == nullptr || (buffer == nullptr && toWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *written = 0;
    if (!object->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    // A short write is continued from where it stopped. If only 4096 of 10000 bytes fit, the next
    // call fails and the caller gets FALSE with `*written` at 4096.
    while (*written < toWrite) {
        const ssize_t put = ::write(object->fd(), bytes + *written, toWrite - *written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            SetLastError(lumeno::win32::Win32ErrorFromErrno(errno));
            return FALSE;
        }
        *written += static_cast<DWORD>(put);
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
    using namespace lumeno::win32;
    const std::optional<std::string> path = LinuxPath(fileName);
    if (!path) {
        SetLastError(fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st {};
    if (stat(path->c_str(), &st) != 0) {
        // errno is passed by value, so the stat inside PathError cannot disturb it.
        SetLastError(PathError(errno, *path));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    // A folder with mode 0555 gives 0x11; a file with mode 0644 sets no bit above and gives 0x80.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

int _access(const char* path, int mode) {
    using namespace lumeno::win32;
    if (mode != 0 && mode != 2 && mode != 4 && mode != 6) {
        errno = EINVAL;
        return -1;
    }
    const std::optional<std::string> linuxPath =
        path ? LinuxPathFromWindows(Utf16FromUtf8(path)) : std::nullopt;
    if (!linuxPath) {
        errno = path ? ENOENT : EINVAL;
        return -1;
    }
    const int how = mode == 0 ? F_OK : ((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0);
    if (access(linuxPath->c_str(), how) == 0) return 0;
    // ENOTDIR, where a component in the middle of the path is a file, also counts as no such path;
    // every other failure becomes EACCES.
    errno = errno == ENOENT || errno == ENOTDIR ? ENOENT : EACCES;
    return -1;
}
