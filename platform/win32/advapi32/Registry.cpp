/*
 * Implements the registry calls on top of hive files. Each call that works on a key turns its
 * handle into an OpenKey (store, path, rights) with Resolve, then runs a callback inside the
 * store's Read or Modify. A handle holds a path, not a pointer into the tree, because the tree may
 * be replaced whenever the file changes; the path is therefore looked up anew in each callback,
 * and a key that has gone meanwhile gives ERROR_KEY_DELETED. Pointers into a hive must not leave
 * the callback.
 */
#include "win32/advapi32/Registry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "win32/advapi32/AutoStartMirror.h"
#include "win32/advapi32/HiveStore.h"
#include "win32/base/DesktopFolders.h"
#include "win32/base/FileSystemOps.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

// Forwards to the operations chosen with Registry::UseFileSystemOps.
class SelectedOps : public FileSystemOps {
public:
    // Stores keep a reference to this object, so a new selection reaches existing stores too. Only
    // the pointer is kept: `ops` must outlive its use.
    void Select(FileSystemOps& ops) { target_.store(&ops); }

    int Open(const char* path, int flags, mode_t mode, int& fd) override {
        return target().Open(path, flags, mode, fd);
    }
    int Write(int fd, const char* data, std::size_t size, std::size_t& written) override {
        return target().Write(fd, data, size, written);
    }
    int Fsync(int fd) override { return target().Fsync(fd); }
    int Close(int fd) override { return target().Close(fd); }
    int Rename(const char* from, const char* to) override { return target().Rename(from, to); }
    int RenameNoReplace(const char* from, const char* to) override {
        return target().RenameNoReplace(from, to);
    }
    int Unlink(const char* path) override { return target().Unlink(path); }

private:
    FileSystemOps& target() { return *target_.load(); }
    std::atomic<FileSystemOps*> target_{&FileSystemOps::Real()};
};

SelectedOps& Ops() {
    static SelectedOps* ops = new SelectedOps;  // never destroyed: stores refer to it
    return *ops;
}

// One store per hive file, kept for the life of the process (a test's prefix gets its own).
HiveStore* StoreFor(const std::string& path) {
    static std::mutex lock;
    // Never destroyed, so handles may keep plain HiveStore pointers. One store per path also
    // matters for locking: threads are kept apart by the store's own mutex.
    static auto* stores = new std::map<std::string, std::unique_ptr<HiveStore>>;
    std::lock_guard guard(lock);
    std::unique_ptr<HiveStore>& store = (*stores)[path];
    if (!store) store = std::make_unique<HiveStore>(path, Ops());
    return store.get();
}

// What an opened key's handle refers to. All fields are const, so threads can share one object
// without a lock.
class RegKeyObject : public KernelObject {
public:
    RegKeyObject(HiveStore* store, KeyPath path, REGSAM access, bool machine)
        : store(store), path(std::move(path)), access(access), machine(machine) {}
    HiveStore* const store;
    const KeyPath path;
    const REGSAM access;
    const bool machine;  // a key of HKEY_LOCAL_MACHINE
};

struct OpenKey {
    HiveStore* store = nullptr;
    KeyPath path;
    REGSAM access = 0;
    bool isRoot = false;
    bool machine = false;
};

// The hive, path and rights a key handle stands for, or an error.
LSTATUS Resolve(HKEY key, OpenKey& out) {
    // The predefined keys are recognised by value and have no object in the handle table. The
    // prefix is asked for on each call, while opened handles keep the store they were made with.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        const FolderLookup prefix = DesktopFolders::Prefix();
        if (!prefix.ok()) return ERROR_CANTOPEN;
        const char* file = key == HKEY_CURRENT_USER ? "/user.reg" : "/system.reg";
        out = {StoreFor(prefix.path + file), {}, KEY_ALL_ACCESS, true, key == HKEY_LOCAL_MACHINE};
        return ERROR_SUCCESS;
    }
    const std::shared_ptr<RegKeyObject> object =
        KernelHandles::Get<RegKeyObject>(reinterpret_cast<HANDLE>(key));
    if (!object) return ERROR_INVALID_HANDLE;
    out = {object->store, object->path, object->access, false, object->machine};
    return ERROR_SUCCESS;
}

KeyPath Joined(KeyPath path, LPCWSTR subKey) {
    if (subKey == nullptr) return path;
    std::u16string_view rest = subKey;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(u'\\'), rest.size());
        if (end > 0) path.emplace_back(rest.substr(0, end));
        // Skips the name and its separator. The last name has no separator: for "AB" end is 2, and
        // min(3, 2) keeps remove_prefix within the text.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return path;
}

// A null name and an empty one mean the same value, the key's default value.
std::u16string_view ValueName(LPCWSTR name) { return name ? name : u""; }

// The new handle carries the rights asked for, not those of `base`; store and machine flag are
// passed on.
HKEY NewHandle(const OpenKey& base, KeyPath path, REGSAM access) {
    return reinterpret_cast<HKEY>(KernelHandles::Add(
        std::make_shared<RegKeyObject>(base.store, std::move(path), access, base.machine)));
}

// Runs `edit` on the handle's key in a copy of its hive and saves the copy if `edit`
// reports a change. The machine's autostart entries follow every value change of its hive.
template <class Edit>
LSTATUS ModifyKey(const OpenKey& key, Edit edit) {
    // For the machine's hive the mirror also runs when a call succeeds without changing anything,
    // since Modify calls `settled` then too.
    return key.store->Modify(
        [&](Hive& hive, bool& changed) -> LONG {
            HiveKey* target = hive.Find(key.path);
            if (target == nullptr) return ERROR_KEY_DELETED;
            return edit(*target, changed);
        },
        key.machine ? &AutoStartMirror::Follow : std::function<void(const Hive&)>());
}

}  // namespace

void Registry::UseFileSystemOps(FileSystemOps& ops) { Ops().Select(ops); }

}  // namespace lumeno::win32

using namespace lumeno::win32;

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM desired, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (const LSTATUS error = Resolve(key, base)) return error;
    KeyPath path = Joined(base.path, subKey);
    const LSTATUS found = base.store->Read([&](const Hive& hive) -> LONG {
        if (hive.Find(path) != nullptr) return ERROR_SUCCESS;
        // Tells a missing subkey from a handle whose own key has been deleted.
        return hive.Find(base.path) == nullptr ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
    });
    if (found != ERROR_SUCCESS) return found;
    *result = NewHandle(base, std::move(path), desired);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*keyClass*/,
                        DWORD /*options*/, REGSAM desired, const LPSECURITY_ATTRIBUTES /*security*/,
                        PHKEY result, LPDWORD disposition) {
    if (result == nullptr || subKey == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (const LSTATUS error = Resolve(key, base)) return error;
    KeyPath path = Joined(base.path, subKey);
    // Create relies on this check. The limit counts from the hive's root: a base 510 levels deep
    // plus three names makes 513, over the 512 allowed.
    if (!IsValidKeyPath(path)) return ERROR_INVALID_PARAMETER;
    bool created = false;
    const LSTATUS status = base.store->Modify([&](Hive& hive, bool& changed) -> LONG {
        // Without this test Create would quietly bring a deleted base key back as a missing
        // parent.
        if (hive.Find(base.path) == nullptr) return ERROR_KEY_DELETED;
        // The right is needed only when a key would be made; opening an existing one passes
        // without it.
        if (hive.Find(path) == nullptr && (base.access & KEY_CREATE_SUB_KEY) == 0) {
            return ERROR_ACCESS_DENIED;
        }
        hive.Create(path, created);
        changed = created;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
    if (disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(base, std::move(path), desired);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD /*reserved*/, LPDWORD type,
                         LPBYTE data, LPDWORD size) {
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (const LSTATUS error = Resolve(key, open)) return error;
    if ((open.access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    // The data is copied out inside the callback, while the store's lock keeps the value in place.
    return open.store->Read([&](const Hive& hive) -> LONG {
        const HiveKey* target = hive.Find(open.path);
        if (target == nullptr) return ERROR_KEY_DELETED;
        const HiveValue* value = target->FindValue(ValueName(valueName));
        if (value == nullptr) return ERROR_FILE_NOT_FOUND;
        if (type != nullptr) *type = value->type;
        if (size == nullptr) return ERROR_SUCCESS;
        const auto needed = static_cast<DWORD>(value->data.size());
        // Read before *size is overwritten with the needed size. For a 4-byte value and a 2-byte
        // buffer the caller gets *size 4 and ERROR_MORE_DATA, with the buffer untouched; a null
        // buffer asks for the size alone.
        const DWORD capacity = *size;
        *size = needed;
        if (data == nullptr) return ERROR_SUCCESS;
        if (capacity < needed) return ERROR_MORE_DATA;
        if (needed > 0) std::memcpy(data, value->data.data(), needed);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD /*reserved*/, DWORD type,
                       const BYTE* data, DWORD size) {
    if (data == nullptr && size > 0) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (const LSTATUS error = Resolve(key, open)) return error;
    if ((open.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    HiveValue value{type, data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>()};
    // A text whose size leaves out its terminating NUL is stored with it, as Windows does.
    std::vector<BYTE>& bytes = value.data;
    // The text "Hi" given as 4 bytes ends in 69 00, so two zero bytes make it 6. Both bytes are
    // tested because a character such as U+0100 has a zero low byte. Empty data and odd sizes stay
    // as given; those tests come first, so size() - 2 cannot underflow.
    if (type == REG_SZ && !bytes.empty() && bytes.size() % sizeof(WCHAR) == 0 &&
        (bytes[bytes.size() - 2] != 0 || bytes[bytes.size() - 1] != 0)) {
        bytes.insert(bytes.end(), sizeof(WCHAR), 0);
    }
    return ModifyKey(open, [&](HiveKey& target, bool& changed) -> LONG {
        const HiveValue* old = target.FindValue(ValueName(valueName));
        // Compared after the NUL was added, so storing the same text again leaves the file
        // unwritten.
        changed = old == nullptr || !(*old == value);
        if (changed) target.SetValue(ValueName(valueName), std::move(value));
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    OpenKey open;
    if (const LSTATUS error = Resolve(key, open)) return error;
    if ((open.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    return ModifyKey(open, [&](HiveKey& target, bool& changed) -> LONG {
        // A missing value ends in an error, and Modify then saves nothing.
        changed = target.DeleteValue(ValueName(valueName));
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegCloseKey(HKEY key) {
    // Predefined keys hold no handle to release, so they stay usable after being closed.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    return KernelHandles::Close<RegKeyObject>(reinterpret_cast<HANDLE>(key)) ? ERROR_SUCCESS
                                                                             : ERROR_INVALID_HANDLE;
}
