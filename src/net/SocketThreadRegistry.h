// The process-wide registry of threads that own sockets: each such thread has one entry
// with its helper window, kept while any socket of the thread holds it.
//
// Thread: any; the registry is changed only under its lock. An entry's window belongs to
// its thread, which alone attaches and releases its sockets.
#pragma once

#include <memory>

#include "win32/Windows.h"

class CAsyncSocketExHelperWindow;

struct SocketThreadEntry {
    std::unique_ptr<CAsyncSocketExHelperWindow> helper;
    int useCount = 0;
    DWORD threadId = 0;
    SocketThreadEntry* next = nullptr;
};

class SocketThreadRegistry {
public:
    // The calling thread's entry with its use count raised, made (with its helper window)
    // when the thread has none; null when the window cannot be made.
    static SocketThreadEntry* Attach();
    // Lowers the entry's use count; at 0 the helper window is destroyed and the entry
    // removed.
    static void Release(SocketThreadEntry* entry);
};
