/*
 * Maps socket handle numbers to shared host sockets in one process-wide table. A caller takes a
 * number from NewHandle, opens the socket with it and then calls Insert; the two steps are
 * separate because the socket needs its handle when it is constructed.
 */
#include "win32/ws2_32/SocketTable.h"

#include <atomic>
#include <map>
#include <mutex>

namespace lumeno::win32::ws2_32 {
namespace {

std::atomic<UINT_PTR> nextHandle{0x100};

struct Table {
    std::mutex lock;
    std::map<UINT_PTR, std::shared_ptr<HostSocket>> sockets;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

// fetch_add returns the value before the addition, so the first handle is 0x100 and the next
// 0x104.
UINT_PTR SocketTable::NewHandle() { return nextHandle.fetch_add(4); }

void SocketTable::Insert(UINT_PTR handle, std::shared_ptr<HostSocket> socket) {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    table.sockets[handle] = std::move(socket);
}

std::shared_ptr<HostSocket> SocketTable::Find(UINT_PTR handle) {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    auto it = table.sockets.find(handle);
    return it != table.sockets.end() ? it->second : nullptr;
}

std::shared_ptr<HostSocket> SocketTable::Remove(UINT_PTR handle) {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    auto node = table.sockets.extract(handle);
    return node.empty() ? nullptr : std::move(node.mapped());
}

std::vector<std::shared_ptr<HostSocket>> SocketTable::RemoveAll() {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    std::vector<std::shared_ptr<HostSocket>> all;
    // The references move to the caller, so sockets whose last reference this is are destroyed
    // after the lock is released.
    for (auto& [handle, socket] : table.sockets) all.push_back(std::move(socket));
    table.sockets.clear();
    return all;
}

}  // namespace lumeno::win32::ws2_32
