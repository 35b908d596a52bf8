/*
 * Creates, releases and waits for mutexes by turning handles into shared MutexObjects and leaving
 * ownership to those objects. A named creation first looks for a live object of that name in a
 * process-wide table, and opens a lock file in the session folder when there is none; an unnamed
 * creation uses neither table nor file. The table holds weak references, so the handles decide how
 * long an object lives.
 */
#include "win32/kernel32/Mutexes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "win32/base/DesktopFolders.h"
#include "win32/kernel32/ErrnoMapping.h"
#include "win32/kernel32/MutexName.h"
#include "win32/kernel32/MutexObject.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

// This process's named mutexes, so that every handle of one name shares one object.
struct NamedMutexes {
    std::mutex lock;
    std::map<std::u16string, std::weak_ptr<MutexObject>> byName;
};

NamedMutexes& Named() {
    static auto* named = new NamedMutexes;  // never destroyed: handles may close at exit
    return *named;
}

// "<session>/mutexes", made when missing; empty with the last error set on failure. It
// must be a folder of its own: through a link, lock files would be made (and removed)
// wherever it points.
std::string MutexFolder() {
    const FolderLookup session = DesktopFolders::Session();
    if (!session.ok()) {
        std::fprintf(stderr, "lumeno: refusing the %s\n", session.error.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return "";
    }
    const std::string folder = session.path + "/mutexes";
    // EEXIST is no failure here, but it does not tell what exists, so the lstat below decides.
    // lstat does not follow a link, so a link to a folder fails S_ISDIR too.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(Win32ErrorFromErrno(errno));
        return "";
    }
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "lumeno: refusing %s: not a folder (or a symbolic link)\n",
                     folder.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return "";
    }
    return folder;
}

HANDLE CreateNamed(std::u16string_view name, bool initialOwner) {
    NamedMutexes& named = Named();
    // Held from the lookup to the emplace, so two threads creating the same new name cannot each
    // open the lock file and end up with separate objects.
    std::lock_guard guard(named.lock);
    auto it = named.byName.find(std::u16string(name));
    if (it != named.byName.end()) {
        if (std::shared_ptr<MutexObject> existing = it->second.lock()) {
            HANDLE handle = KernelHandles::Add(existing);
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
        // The last user of the old object is gone but its entry stayed behind. It has to go,
        // because emplace below would leave an existing key unchanged.
        named.byName.erase(it);
    }
    const std::string folder = MutexFolder();
    if (folder.empty()) return nullptr;
    bool created = false;
    DWORD error = ERROR_SUCCESS;
    std::unique_ptr<SessionLockFile> file =
        SessionLockFile::Open(folder + "/" + MutexFileName(name), initialOwner, created, error);
    if (!file) {
        SetLastError(error);
        return nullptr;
    }
    // The caller starts as owner only if this call made the mutex. With initialOwner TRUE and a
    // mutex that another process already holds open, created is false and the object starts
    // unowned here.
    auto object = std::make_shared<MutexObject>(std::move(file), created && initialOwner);
    named.byName.emplace(std::u16string(name), object);
    HANDLE handle = KernelHandles::Add(object);
    // Set after Add, so that the caller sees this result as the last error whatever ran before.
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

}  // namespace
}  // namespace lumeno::win32

using lumeno::win32::KernelHandles;
using lumeno::win32::MutexObject;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES /*attributes*/, BOOL initialOwner, LPCWSTR name) {
    const std::u16string_view view = name ? name : u"";
    if (view.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    if (!view.empty()) return lumeno::win32::CreateNamed(view, initialOwner != FALSE);
    HANDLE handle =
        KernelHandles::Add(std::make_shared<MutexObject>(nullptr, initialOwner != FALSE));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    // The shared pointer keeps the object alive through the call, even if another thread closes
    // the handle meanwhile.
    const std::shared_ptr<MutexObject> object = KernelHandles::Get<MutexObject>(mutex);
    if (!object) return FALSE;
    if (!object->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    const std::shared_ptr<MutexObject> object = KernelHandles::Get<MutexObject>(handle);
    if (!object) return WAIT_FAILED;
    // The name table's lock is not held here, so a long wait does not stop other threads from
    // creating or opening mutexes.
    return object->Wait(milliseconds);
}
