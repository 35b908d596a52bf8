#include "win32/session/DesktopLink.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "win32/base/Clock.h"
#include "win32/kernel32/WinError.h"
#include "win32/session/DesktopSlot.h"
#include "win32/session/DesktopSockets.h"
#include "win32/session/FramedSocket.h"
#include "win32/session/PeerCredentials.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/TrayArea.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowRelations.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {

struct DesktopLink::Connection {
    Connection(std::uint64_t id, int fd, bool outgoing, unsigned slot)
        : id(id), socket(fd), outgoing(outgoing), slot(slot) {}
    std::uint64_t id;
    FramedSocket socket;
    bool outgoing;  // we connected: replies come in; otherwise requests do
    unsigned slot;  // outgoing: the peer's slot
    WatchId watch = 0;
};

// A message another process sent, while it waits in a thread's queue: the copied data and
// the COPYDATASTRUCT the procedure sees live as long as the call.
struct DesktopLink::IncomingSend {
    SentMessage sent{};
    COPYDATASTRUCT copyData{};
    std::string data;
};

namespace {

constexpr int kListenBacklog = 64;

bool IsOpen(const std::vector<PopupMenuRecord>& menus) {
    return std::any_of(menus.begin(), menus.end(), [](const PopupMenuRecord& m) { return m.open; });
}

bool IsOpen(const std::vector<MessageBoxRecord>& boxes) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [](const MessageBoxRecord& b) { return b.answer == 0; });
}

}  // namespace

DesktopLink& DesktopLink::Instance() {
    static DesktopLink* link = new DesktopLink;  // lives as long as the process's windows
    return *link;
}

DesktopLink::DesktopLink() = default;

unsigned DesktopLink::slot() const { return slot_ ? slot_->number() : 0; }

bool DesktopLink::Refuse(const std::string& why) {
    std::fprintf(stderr, "lumeno: this process stays off the desktop: %s\n", why.c_str());
    refused_ = true;
    return false;
}

bool DesktopLink::EnsureJoined() {
    if (slot_) return true;
    // The main thread is the UI thread: a thread that may end must not carry the link.
    if (refused_ || Clock::IsVirtual() || gettid() != getpid()) return false;
    const FolderLookup folder = DesktopSockets::Folder();
    if (!folder.ok()) return Refuse(folder.error);
    std::string error;
    std::unique_ptr<DesktopSlot> slot = DesktopSlot::Take(folder.path, error);
    if (!slot) return Refuse(error);

    const std::string path = DesktopSockets::SocketPath(folder.path, slot->number());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return Refuse("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Refuse(std::string("socket: ") + std::strerror(errno));
    unlink(path.c_str());  // what an earlier holder of the slot left behind
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(fd, kListenBacklog) != 0) {
        const std::string why = std::strerror(errno);
        close(fd);
        return Refuse("serving " + path + ": " + why);
    }
    loop_ = &RunLoop::Current();
    thread_ = std::this_thread::get_id();
    listenFd_ = fd;
    listenWatch_ = loop_->WatchFd(fd, FdEvents::Readable, [this](FdEvents) { AcceptAll(); });
    folder_ = folder.path;
    socketPath_ = path;
    slot_ = std::move(slot);
    DesktopSlot* taken = slot_.get();
    WindowTable::Instance().SetProcessSlot(taken->number(), taken->firstSerial(),
                                           [taken](std::uint32_t serial) { taken->Use(serial); });
    return true;
}

void DesktopLink::Leave() {
    if (slot_ && !OnLinkThread()) return;
    while (!connections_.empty()) Drop(connections_.begin()->first);
    pending_.clear();
    if (slot_) {
        loop_->UnwatchFd(listenWatch_);
        close(listenFd_);
        unlink(socketPath_.c_str());
        slot_.reset();
        WindowTable::Instance().SetProcessSlot(WindowTable::kDefaultProcessSlot);
    }
    listenFd_ = -1;
    loop_ = nullptr;
    refused_ = false;
}

bool DesktopLink::OnLinkThread() const { return slot_ && std::this_thread::get_id() == thread_; }

bool DesktopLink::IsForeign(HWND hwnd) {
    const unsigned owner = WindowTable::SlotOf(hwnd);
    if (hwnd == nullptr || owner == WindowTable::kDesktopSlot || !EnsureJoined()) return false;
    return owner != slot_->number();
}

DesktopLink::Connection* DesktopLink::Find(std::uint64_t id) {
    auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.get();
}

DesktopLink::Connection* DesktopLink::Add(int fd, bool outgoing, unsigned slot) {
    const std::uint64_t id = nextConnection_++;
    auto connection = std::make_unique<Connection>(id, fd, outgoing, slot);
    connection->watch = loop_->WatchFd(fd, FdEvents::Readable,
                                       [this, id](FdEvents events) { OnReady(id, events); });
    Connection* added = connection.get();
    connections_.emplace(id, std::move(connection));
    if (outgoing) outgoing_[slot] = id;
    return added;
}

DesktopLink::Connection* DesktopLink::Outgoing(unsigned slot) {
    auto it = outgoing_.find(slot);
    if (it != outgoing_.end()) {
        Connection* existing = Find(it->second);
        if (existing != nullptr && existing->socket.open()) return existing;
        Drop(it->second);
    }
    const int fd = DesktopSockets::Connect(folder_, slot);
    return fd < 0 ? nullptr : Add(fd, true, slot);
}

void DesktopLink::Drop(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& connection = *it->second;
    loop_->UnwatchFd(connection.watch);
    if (connection.outgoing) {
        auto out = outgoing_.find(connection.slot);
        if (out != outgoing_.end() && out->second == id) outgoing_.erase(out);
    }
    for (auto& [request, pending] : pending_) {
        if (pending.connection == id) pending.done = true;  // answered 0: the peer is gone
    }
    connections_.erase(it);
}

void DesktopLink::WatchOutput(Connection& connection) {
    const FdEvents wanted = connection.socket.HasPendingOutput()
                                ? FdEvents::Readable | FdEvents::Writable
                                : FdEvents::Readable;
    loop_->UpdateWatch(connection.watch, wanted);
}

void DesktopLink::AcceptAll() {
    UserLock lock;
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nothing more waiting, or no descriptor for it: tried at the next wait
        }
        if (!PeerCredentials::IsSameUser(fd)) {
            close(fd);  // another user's process: not a part of this desktop
            continue;
        }
        Add(fd, false, 0);
    }
}

void DesktopLink::OnReady(std::uint64_t id, FdEvents events) {
    UserLock lock;
    Connection* connection = Find(id);
    if (connection == nullptr) return;
    if (Any(events, FdEvents::Writable)) connection->socket.Flush();
    if (Any(events, FdEvents::Readable | FdEvents::Closed)) connection->socket.ReadAvailable();
    while (connection != nullptr) {
        std::optional<std::string> body = connection->socket.TakeFrame();
        if (!body) break;
        Handle(*connection, *body);
        connection = Find(id);  // handling may have ended it
    }
    if (connection == nullptr) return;
    if (!connection->socket.open()) {
        Drop(id);
        return;
    }
    WatchOutput(*connection);
}

void DesktopLink::Handle(Connection& connection, const std::string& body) {
    if (connection.outgoing) {
        std::optional<DesktopReply> reply = DecodeReply(body);
        if (!reply) {
            Drop(connection.id);
            return;
        }
        auto it = pending_.find(reply->id);
        if (it != pending_.end() && it->second.connection == connection.id && !it->second.done) {
            it->second.done = true;
            it->second.reply = std::move(*reply);
        }
        return;
    }
    std::optional<DesktopRequest> request = DecodeRequest(body);
    if (!request) {
        Drop(connection.id);
        return;
    }
    Serve(connection, *request);
}

std::optional<DesktopReply> DesktopLink::Call(unsigned slot, DesktopRequest request,
                                              bool runSentMessages) {
    Connection* connection = Outgoing(slot);
    if (connection == nullptr) return std::nullopt;
    request.id = nextRequest_++;
    if (nextRequest_ == 0) nextRequest_ = 1;
    const std::uint32_t id = request.id;
    pending_[id] = Pending{connection->id};
    if (connection->socket.Send(EncodeRequest(request))) {
        WatchOutput(*connection);
    } else {
        Drop(connection->id);
    }
    ThreadQueue& me = ThreadQueue::Current();
    auto done = [&] {
        auto it = pending_.find(id);
        return it == pending_.end() || it->second.done;
    };
    while (!done()) {
        if (runSentMessages) {
            me.RunIncomingSends();  // the peer may send to us while it works on ours
            if (done()) break;
        }
        UserLock::Released released;
        me.loop.WaitForWork(false);
    }
    auto it = pending_.find(id);
    if (it == pending_.end()) return std::nullopt;
    std::optional<DesktopReply> reply = std::move(it->second.reply);
    pending_.erase(it);
    return reply;
}

void DesktopLink::Reply(std::uint64_t id, const DesktopReply& reply) {
    Connection* connection = Find(id);
    if (connection == nullptr) return;  // the asker is gone
    if (connection->socket.Send(EncodeReply(reply))) WatchOutput(*connection);
}

LRESULT DesktopLink::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!OnLinkThread()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    if (CarriesPointer(message)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    DesktopRequest request;
    request.kind = FrameKind::SendMessage;
    request.hwnd = HandleValue(hwnd);
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data == nullptr || data->cbData > kMaxCopyData ||
            (data->cbData > 0 && data->lpData == nullptr)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        request.lParam = 0;
        request.copyData = CopyData{
            data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData)};
    }
    const std::optional<DesktopReply> reply =
        Call(WindowTable::SlotOf(hwnd), std::move(request), true);
    if (!reply || reply->status == ReplyStatus::NoWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (reply->status != ReplyStatus::Ok) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return static_cast<LRESULT>(reply->result);
}

bool DesktopLink::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!OnLinkThread()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return false;
    }
    if (CarriesPointer(message) || message == WM_COPYDATA) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    Connection* connection = Outgoing(WindowTable::SlotOf(hwnd));
    DesktopRequest request;
    request.kind = FrameKind::PostMessage;
    request.hwnd = HandleValue(hwnd);
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    if (connection == nullptr || !connection->socket.Send(EncodeRequest(request))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    WatchOutput(*connection);
    return true;
}

bool DesktopLink::IsWindow(HWND hwnd) {
    if (!OnLinkThread()) return false;
    DesktopRequest request;
    request.kind = FrameKind::IsWindow;
    request.hwnd = HandleValue(hwnd);
    const std::optional<DesktopReply> reply =
        Call(WindowTable::SlotOf(hwnd), std::move(request), false);
    return reply && reply->status == ReplyStatus::Ok && reply->result != 0;
}

HWND DesktopLink::FindElsewhere(LPCWSTR className, LPCWSTR windowName) {
    // A class atom means nothing in another process.
    if ((className != nullptr && IS_INTRESOURCE(className)) || !EnsureJoined() || !OnLinkThread()) {
        return nullptr;
    }
    DesktopRequest request;
    request.kind = FrameKind::FindWindow;
    if (className != nullptr) request.className = className;
    if (windowName != nullptr) request.title = windowName;
    for (unsigned slot : DesktopSockets::Slots(folder_)) {
        if (slot == slot_->number()) continue;
        const std::optional<DesktopReply> reply = Call(slot, request, false);
        if (!reply || reply->status != ReplyStatus::Ok || reply->result == 0) continue;
        const auto value = static_cast<std::uint32_t>(reply->result);
        if (WindowTable::SlotOf(HandleFromValue(value)) == slot) return HandleFromValue(value);
    }
    return nullptr;
}

Window* DesktopLink::OwnWindow(std::uint32_t value) const {
    const HWND hwnd = HandleFromValue(value);
    if (!slot_ || WindowTable::SlotOf(hwnd) != slot_->number()) return nullptr;
    return WindowTable::Instance().Find(hwnd);
}

void DesktopLink::Serve(Connection& connection, const DesktopRequest& request) {
    DesktopReply reply;
    reply.id = request.id;
    switch (request.kind) {
        case FrameKind::SendMessage:
            ServeSend(connection, request);
            return;
        case FrameKind::PostMessage:
            ServePost(request);
            return;
        case FrameKind::IsWindow:
            reply.result = OwnWindow(request.hwnd) != nullptr ? 1 : 0;
            break;
        case FrameKind::FindWindow:
            reply.result = HandleValue(
                FindLocalWindow(request.className ? request.className->c_str() : nullptr,
                                request.title ? request.title->c_str() : nullptr));
            break;
        case FrameKind::Describe:
            reply.payload = EncodeProcessView(Describe());
            break;
        default:
            reply = ServeControl(request);
            break;
    }
    Reply(connection.id, reply);
}

void DesktopLink::ServeSend(Connection& connection, const DesktopRequest& request) {
    Window* window = OwnWindow(request.hwnd);
    DesktopReply refusal;
    refusal.id = request.id;
    if (window == nullptr || window->queue == nullptr || window->thread != thread_) {
        refusal.status = ReplyStatus::NoWindow;
        Reply(connection.id, refusal);
        return;
    }
    // Never trusted: a pointer from another process would point into nothing of ours.
    if (CarriesPointer(request.message) ||
        (request.message == WM_COPYDATA) != request.copyData.has_value()) {
        refusal.status = ReplyStatus::Refused;
        Reply(connection.id, refusal);
        return;
    }
    auto* incoming = new IncomingSend;
    incoming->sent =
        SentMessage{HandleFromValue(request.hwnd), request.message,
                    static_cast<WPARAM>(request.wParam), static_cast<LPARAM>(request.lParam)};
    if (request.copyData) {
        incoming->data = request.copyData->bytes;
        incoming->copyData.dwData = static_cast<ULONG_PTR>(request.copyData->dwData);
        incoming->copyData.cbData = static_cast<DWORD>(incoming->data.size());
        incoming->copyData.lpData = incoming->data.empty() ? nullptr : incoming->data.data();
        incoming->sent.lParam = reinterpret_cast<LPARAM>(&incoming->copyData);
    }
    incoming->sent.finished = [this, connection = connection.id, id = request.id,
                               incoming](SentMessage& sent) {
        DesktopReply reply;
        reply.id = id;
        reply.result = sent.result;
        Reply(connection, reply);
        delete incoming;
    };
    window->queue->DeliverSent(&incoming->sent);
}

void DesktopLink::ServePost(const DesktopRequest& request) {
    if (OwnWindow(request.hwnd) == nullptr || CarriesPointer(request.message) ||
        request.message == WM_COPYDATA) {
        return;  // dropped, as Windows drops a message for a window that is gone
    }
    win32::Post(HandleFromValue(request.hwnd), request.message, static_cast<WPARAM>(request.wParam),
                static_cast<LPARAM>(request.lParam));
}

DesktopReply DesktopLink::ServeControl(const DesktopRequest& request) {
    DesktopReply reply;
    reply.id = request.id;
    auto fail = [&](const char* why) {
        reply.status = ReplyStatus::Failed;
        reply.payload = why;
        return reply;
    };
    switch (request.kind) {
        case FrameKind::Click:
            control_.Click(request.how == 1 ? MouseButton::Right : MouseButton::Left, request.from);
            break;
        case FrameKind::Drag:
            control_.Drag(request.from, request.to, 8);
            break;
        case FrameKind::TrayClick: {
            const HWND owner = HandleFromValue(request.hwnd);
            if (TrayArea::Instance().Find(owner, request.item) == nullptr)
                return fail("no such tray icon");
            switch (static_cast<TrayClickKind>(request.how)) {
                case TrayClickKind::Left:
                    control_.ClickTrayIcon(owner, request.item, MouseButton::Left);
                    break;
                case TrayClickKind::Right:
                    control_.ClickTrayIcon(owner, request.item, MouseButton::Right);
                    break;
                case TrayClickKind::Double:
                    control_.DoubleClickTrayIcon(owner, request.item);
                    break;
            }
            break;
        }
        case FrameKind::ChooseMenu:
            if (!IsOpen(control_.PopupMenus())) return fail("no menu is open");
            control_.ChooseMenuItem(request.item);
            break;
        case FrameKind::AnswerBox:
            if (!IsOpen(control_.MessageBoxes())) return fail("no message box is open");
            control_.AnswerMessageBox(request.answer);
            break;
        default:
            return fail("not a request");
    }
    return reply;
}

ProcessView DesktopLink::Describe() const {
    ProcessView view;
    view.pid = static_cast<std::uint32_t>(getpid());
    view.slot = slot();
    for (WindowInfo& info : control_.Windows()) {
        if (WindowTable::SlotOf(info.handle) != WindowTable::kDesktopSlot)
            view.windows.push_back(std::move(info));
    }
    view.tray = control_.TrayIcons();
    for (PopupMenuRecord& menu : control_.PopupMenus()) {
        if (menu.open) view.menus.push_back(std::move(menu));
    }
    for (MessageBoxRecord& box : control_.MessageBoxes()) {
        if (box.answer == 0) view.boxes.push_back(std::move(box));
    }
    return view;
}

}  // namespace lumeno::win32
