#include "win32/kernel32/KernelHandles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "win32/base/ProcessEnd.h"

namespace lumeno::win32 {
namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Handle values are multiples of 4, as on Windows, starting well above the small
    // numbers a careless cast might produce.
    std::uintptr_t next = 0x1000;
};

void CloseAllAtProcessEnd();

Table& TheTable() {
    static Table* table = [] {
        auto* made = new Table;  // never destroyed: handles may be closed at exit
        ProcessEnd::Add(CloseAllAtProcessEnd);
        return made;
    }();
    return *table;
}

// The end of the process closes every handle it still has, as on Windows: a named mutex
// whose last handle this was goes, lock file and all. Objects a call still uses live on
// until it ends.
void CloseAllAtProcessEnd() {
    Table& table = TheTable();
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> closing;
    std::lock_guard guard(table.lock);
    closing.swap(table.objects);
}

std::uintptr_t Key(HANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

HANDLE KernelHandles::Add(std::shared_ptr<KernelObject> object) {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    const std::uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> KernelHandles::Find(HANDLE handle) {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(Key(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

bool KernelHandles::Remove(HANDLE handle, bool (*accept)(const KernelObject&)) {
    std::shared_ptr<KernelObject> closing;  // released after the lock, so cleanup runs outside it
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(Key(handle));
    if (it == table.objects.end() || !accept(*it->second)) return false;
    closing = std::move(it->second);
    table.objects.erase(it);
    return true;
}

}  // namespace lumeno::win32

BOOL CloseHandle(HANDLE handle) {
    using lumeno::win32::KernelHandles;
    using lumeno::win32::KernelObject;
    if (!KernelHandles::Close<KernelObject>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
