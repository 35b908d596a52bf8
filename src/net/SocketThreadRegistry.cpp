/*
 * Keeps a linked list of use-counted entries, one per thread, which Attach and Release both walk
 * under one lock. A thread's first Attach makes its entry, and the Release that brings the count
 * to zero deletes it.
 */
#include "net/SocketThreadRegistry.h"

#include <mutex>

#include "net/CAsyncSocketExHelperWindow.h"

namespace {

std::mutex registryLock;
SocketThreadEntry* firstEntry = nullptr;

}  // namespace

SocketThreadEntry* SocketThreadRegistry::Attach() {
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard guard(registryLock);
    for (SocketThreadEntry* entry = firstEntry; entry != nullptr; entry = entry->next) {
        if (entry->threadId == thread) {
            ++entry->useCount;
            return entry;
        }
    }
    auto helper = std::make_unique<CAsyncSocketExHelperWindow>();
    if (helper->GetHwnd() == nullptr) return nullptr;
    auto* entry = new SocketThreadEntry{std::move(helper), 1, thread, firstEntry};
    firstEntry = entry;
    return entry;
}

void SocketThreadRegistry::Release(SocketThreadEntry* entry) {
    std::lock_guard guard(registryLock);
    // Walking by the address of each link lets the head and a later entry be unlinked alike; an
    // entry not in the list changes nothing.
    for (SocketThreadEntry** link = &firstEntry; *link != nullptr; link = &(*link)->next) {
        if (*link != entry) continue;
        if (--entry->useCount == 0) {
            *link = entry->next;
            delete entry;
        }
        return;
    }
}
