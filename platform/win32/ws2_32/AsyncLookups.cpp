/*
 * Runs host lookups whose answers arrive as posted window messages. Start takes a new handle,
 * begins a HostLookup and files the request under that handle; Complete later takes it out, fills
 * the caller's buffer and posts the reply. Cancel and CancelAll take requests out too, which
 * destroys their lookups. Whoever removes a request from the table owns it, so it ends only once.
 */
#include "win32/ws2_32/AsyncLookups.h"

#include <map>
#include <memory>
#include <mutex>

#include "win32/user32/WindowMessages.h"
#include "win32/ws2_32/HostEntryLayout.h"
#include "win32/ws2_32/HostLookup.h"
#include "win32/ws2_32/WinSockCodes.h"

namespace lumeno::win32::ws2_32 {
namespace {

struct Request {
    std::unique_ptr<HostLookup> lookup;
    HWND window;
    UINT message;
    char* buffer;
    int length;
};

struct Table {
    std::mutex lock;
    UINT_PTR lastHandle = 0;
    std::map<UINT_PTR, Request> pending;
};

Table& TheTable() {
    static Table table;
    return table;
}

// Returns null when the handle is not pending. The request is moved out, so its HostLookup is
// destroyed by the caller, after the lock is released.
std::unique_ptr<Request> Take(UINT_PTR handle) {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    auto node = table.pending.extract(handle);
    return node.empty() ? nullptr : std::make_unique<Request>(std::move(node.mapped()));
}

void Complete(UINT_PTR handle, int error, const HostAddresses& host) {
    std::unique_ptr<Request> request = Take(handle);
    if (!request) return;
    int length = 0;
    if (error == 0) {
        length = WriteHostEntry(host, request->buffer, request->length);
        // WriteHostEntry returns the size it needs and writes nothing if that is too large. The
        // reply still carries that size, so the program can retry with a bigger buffer.
        if (length > request->length) error = WSAENOBUFS;
    }
    PostMessageW(request->window, request->message, handle,
                 WSAMAKEASYNCREPLY(static_cast<WORD>(length), static_cast<WORD>(error)));
}

}  // namespace

HANDLE AsyncLookups::Start(HWND window, UINT message, const char* name, char* buffer, int length,
                           int& error) {
    if (name == nullptr || buffer == nullptr || length < 0) {
        error = WSAEFAULT;
        return nullptr;
    }
    Table& table = TheTable();
    UINT_PTR handle;
    {
        std::lock_guard guard(table.lock);
        handle = ++table.lastHandle;
    }
    auto lookup = HostLookup::Start(
        name, [handle](int result, const HostAddresses& host) { Complete(handle, result, host); },
        error);
    if (!lookup) return nullptr;
    std::lock_guard guard(table.lock);
    // Filing the request after the lookup has started is early enough: the completion is posted to
    // this thread's run loop and cannot run before Start returns.
    table.pending.emplace(handle, Request{std::move(lookup), window, message, buffer, length});
    return reinterpret_cast<HANDLE>(handle);
}

int AsyncLookups::Cancel(HANDLE request) {
    const auto handle = reinterpret_cast<UINT_PTR>(request);
    if (Take(handle)) return 0;
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    // With 3 as the last handle, a finished 2 gives WSAEALREADY, while 0 and 4 give WSAEINVAL.
    return handle != 0 && handle <= table.lastHandle ? WSAEALREADY : WSAEINVAL;
}

void AsyncLookups::CancelAll() {
    // Swapped out under the lock but destroyed after it is released.
    std::map<UINT_PTR, Request> all;
    {
        Table& table = TheTable();
        std::lock_guard guard(table.lock);
        all.swap(table.pending);
    }
}

}  // namespace lumeno::win32::ws2_32
