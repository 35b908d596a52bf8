// The hidden window of one thread's sockets: its table of sockets, whose slots name the
// messages their notifications arrive on, and the handling of those messages.
//
// Messages: 1025 (0x401) a host-name lookup finished (wParam the request, lParam its
// error in the high word); 1026 + slot (0x402 + slot) a network event of the socket in
// that slot (wParam the socket handle, lParam the event in the low word and the error in
// the high word). A notification whose slot is empty or out of the table, or whose handle
// is not the slot's socket's (a closed and re-created socket), is dropped.
//
// Table: 512 slots when the first socket comes, 512 more whenever at most 10 would stay
// free, at most 48126 (so that 1026 + slot stays below 0xC000). Slots are handed out in
// turn from the one after the slot taken last, wrapping around.
//
// Thread registry: one process-wide list of the threads that own sockets, each entry with
// its thread's helper window, kept while any socket of the thread holds it (AttachThread,
// ReleaseThread), changed only under its lock.
//
// Thread: a window belongs to the thread it was made on, which alone attaches and
// releases its sockets; the registry may be used from any thread. The window is never
// shown.
#pragma once

#include <memory>
#include <vector>

#include "win32/Windows.h"

class CAsyncSocketEx;
class CAsyncSocketExHelperWindow;

struct SocketThreadEntry {
    std::unique_ptr<CAsyncSocketExHelperWindow> helper;
    int useCount = 0;
    DWORD threadId = 0;
    SocketThreadEntry* next = nullptr;
};

class CAsyncSocketExHelperWindow {
public:
    static constexpr const char16_t* kClassName = u"CAsyncSocketEx Helper Window";
    static constexpr UINT kLookupMessage = 0x401;
    static constexpr UINT kFirstSocketMessage = 0x402;
    static constexpr int kInitialCapacity = 512;
    static constexpr int kGrowthStep = 512;
    static constexpr int kGrowthMargin = 10;
    static constexpr int kMaxCapacity = 48126;

    // Makes the window; GetHwnd() is null when that failed.
    CAsyncSocketExHelperWindow();
    virtual ~CAsyncSocketExHelperWindow();
    CAsyncSocketExHelperWindow(const CAsyncSocketExHelperWindow&) = delete;
    CAsyncSocketExHelperWindow& operator=(const CAsyncSocketExHelperWindow&) = delete;

    // The calling thread's entry with its use count raised, made (with its helper window)
    // when the thread has none; null when the window cannot be made.
    static SocketThreadEntry* AttachThread();
    // Lowers the entry's use count; at 0 the window is destroyed and the entry removed.
    static void ReleaseThread(SocketThreadEntry* entry);

    HWND GetHwnd() const { return m_hWnd; }
    // Puts the socket in a free slot and sets its slot index; false when the table is
    // full. A socket already registered stays where it is.
    bool RegisterSocket(CAsyncSocketEx& socket);
    void UnregisterSocket(CAsyncSocketEx& socket);
    int Capacity() const { return static_cast<int>(m_table.size()); }
    int OccupiedSlots() const { return m_occupied; }

private:
    static LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnLookupDone(WPARAM wParam, LPARAM lParam);
    void OnSocketEvent(UINT slot, WPARAM wParam, LPARAM lParam);
    void Grow();

    HWND m_hWnd = nullptr;
    std::vector<CAsyncSocketEx*> m_table;
    int m_nextSearch = 0;
    int m_occupied = 0;
};
