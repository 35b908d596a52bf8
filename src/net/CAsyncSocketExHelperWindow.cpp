/*
 * Routes the messages of one hidden window per thread to the sockets in its table. AttachThread
 * finds or makes the thread's entry under the registry lock, and sockets then take slots through
 * RegisterSocket. WindowProc recovers the object from the window's user data and passes network
 * events on by slot, but lookup answers by request handle. The table itself has no lock, so it
 * relies on being used on the window's own thread only.
 */
#include "net/CAsyncSocketExHelperWindow.h"

#include <algorithm>
#include <mutex>

#include "net/CAsyncSocketEx.h"

namespace {

std::mutex registryLock;
SocketThreadEntry* firstEntry = nullptr;

}  // namespace

SocketThreadEntry* CAsyncSocketExHelperWindow::AttachThread() {
    const DWORD thread = GetCurrentThreadId();
    // The lock is not recursive and stays held while the window is made, so nothing run during
    // that creation may attach or release a thread.
    std::lock_guard guard(registryLock);
    for (SocketThreadEntry* entry = firstEntry; entry != nullptr; entry = entry->next) {
        if (entry->threadId == thread) {
            ++entry->useCount;
            return entry;
        }
    }
    auto helper = std::make_unique<CAsyncSocketExHelperWindow>();
    if (helper->GetHwnd() == nullptr) return nullptr;
    // The new entry starts with a use count of 1, for the caller, and becomes the head of the
    // list.
    auto* entry = new SocketThreadEntry{std::move(helper), 1, thread, firstEntry};
    firstEntry = entry;
    return entry;
}

void CAsyncSocketExHelperWindow::ReleaseThread(SocketThreadEntry* entry) {
    std::lock_guard guard(registryLock);
    // Walking the links rather than the entries lets the head and a middle entry be taken out in
    // the same way.
    for (SocketThreadEntry** link = &firstEntry; *link != nullptr; link = &(*link)->next) {
        if (*link != entry) continue;
        if (--entry->useCount == 0) {
            *link = entry->next;
            delete entry;
        }
        return;
    }
}

CAsyncSocketExHelperWindow::CAsyncSocketExHelperWindow() {
    WNDCLASSW windowClass{};
    if (!GetClassInfoW(nullptr, kClassName, &windowClass)) {
        windowClass.lpfnWndProc = &CAsyncSocketExHelperWindow::WindowProc;
        windowClass.lpszClassName = kClassName;
        // Another thread may have registered it meanwhile; creating the window tells.
        RegisterClassW(&windowClass);
    }
    m_hWnd = CreateWindowExW(0, kClassName, kClassName, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                             nullptr);
    if (m_hWnd != nullptr) {
        // Messages sent during creation arrive before this is set; WindowProc then finds null and
        // leaves them to DefWindowProcW.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

CAsyncSocketExHelperWindow::~CAsyncSocketExHelperWindow() {
    // Windows lets only the thread that made a window destroy it, so the last release must come
    // from that thread.
    if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

bool CAsyncSocketExHelperWindow::RegisterSocket(CAsyncSocketEx& socket) {
    if (m_table.empty()) m_table.assign(kInitialCapacity, nullptr);
    if (socket.m_slot != -1) return true;
    // With 512 slots the table grows when 502 are taken, before the 503rd socket is placed. At the
    // largest size Grow changes nothing, and the search goes on until every slot is taken.
    if (m_occupied >= Capacity() - kGrowthMargin) Grow();
    const int capacity = Capacity();
    for (int looked = 0; looked < capacity; ++looked) {
        // With 512 slots and a search starting at 510, the fourth slot looked at is 513 % 512 = 1.
        const int slot = (m_nextSearch + looked) % capacity;
        if (m_table[slot] != nullptr) continue;
        m_table[slot] = &socket;
        socket.m_slot = slot;
        ++m_occupied;
        m_nextSearch = (slot + 1) % capacity;
        return true;
    }
    return false;
}

void CAsyncSocketExHelperWindow::UnregisterSocket(CAsyncSocketEx& socket) {
    const int slot = socket.m_slot;
    // The slot is emptied only if it really holds this socket, so the count stays equal to the
    // number of filled slots.
    if (slot >= 0 && slot < Capacity() && m_table[slot] == &socket) {
        m_table[slot] = nullptr;
        --m_occupied;
    }
    socket.m_slot = -1;
}

void CAsyncSocketExHelperWindow::Grow() {
    // The last step is cut short: 47616 + 512 would be 48128, so the table stops at 48126.
    const int grown = std::min(Capacity() + kGrowthStep, kMaxCapacity);
    m_table.resize(static_cast<size_t>(grown), nullptr);
}

LRESULT CAsyncSocketExHelperWindow::WindowProc(HWND hWnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    auto* self =
        reinterpret_cast<CAsyncSocketExHelperWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (self != nullptr) {
        if (message == kLookupMessage) {
            self->OnLookupDone(wParam, lParam);
            return 0;
        }
        if (message >= kFirstSocketMessage && message < kFirstSocketMessage + kMaxCapacity) {
            self->OnSocketEvent(message - kFirstSocketMessage, wParam, lParam);
            return 0;
        }
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

void CAsyncSocketExHelperWindow::OnLookupDone(WPARAM wParam, LPARAM lParam) {
    const auto request = reinterpret_cast<HANDLE>(wParam);
    for (CAsyncSocketEx* socket : m_table) {
        // A lookup message carries no slot, so the whole table is searched. A cancelled request
        // matches nothing, as its socket has cleared or replaced the handle.
        if (socket != nullptr && socket->m_lookupRequest == request && request != nullptr) {
            socket->OnLookupDone(WSAGETASYNCERROR(lParam));
            // Returning at once matters, because the handler may register sockets and so resize
            // the table being walked.
            return;
        }
    }
}

void CAsyncSocketExHelperWindow::OnSocketEvent(UINT slot, WPARAM wParam, LPARAM lParam) {
    if (slot >= m_table.size()) return;
    CAsyncSocketEx* socket = m_table[slot];
    const auto handle = static_cast<SOCKET>(wParam);
    // A notification of a socket closed since (and perhaps re-created in that slot).
    if (socket == nullptr || handle == INVALID_SOCKET || handle != socket->m_socket) return;
    int error = WSAGETSELECTERROR(lParam);
    switch (WSAGETSELECTEVENT(lParam)) {
        case FD_READ: {
            u_long waiting = 0;
            if (ioctlsocket(handle, FIONREAD, &waiting) == SOCKET_ERROR) error = WSAGetLastError();
            // If an earlier handler call has already read everything, a late read notification
            // finds 0 bytes waiting and is skipped unless there is an error.
            if (waiting > 0 || error != 0) socket->OnReadEvent(error);
            break;
        }
        case FD_WRITE:
            socket->OnWriteEvent(error);
            break;
        case FD_ACCEPT:
            socket->OnAcceptEvent(error);
            break;
        case FD_CONNECT:
            socket->OnConnectEvent(error);
            break;
        case FD_CLOSE:
            socket->OnCloseEvent(error);
            break;
        default:  // FD_OOB and anything else
            break;
    }
}
