#include "win32/session/DesktopLink.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unordered_set>
#include <variant>

#include "win32/base/NameCompare.h"
#include "win32/base/ProcessEnd.h"
#include "win32/gdi32/PngCodec.h"
#include "win32/kernel32/WinError.h"
#include "win32/session/DesktopSlot.h"
#include "win32/session/DesktopSockets.h"
#include "win32/session/FramedSocket.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/Rects.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/TrayArea.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {

struct DesktopLink::Connection {
    Connection(std::uint64_t id, int fd, bool outgoing, unsigned slot)
        : id(id), socket(fd), outgoing(outgoing), slot(slot) {}
    std::uint64_t id;
    FramedSocket socket;
    bool outgoing;  // we connected: replies come in; otherwise requests do
    unsigned slot;  // outgoing: the peer's slot
    WatchId watch = 0;
    std::uint64_t backlog = 0;  // while over kMaxUnsent: which spell of it (else 0)
    bool waiting = false;       // refused room: read no more until woken
    std::size_t need = 0;       // while waiting: the room it asked for
    bool marked = false;        // held more than kHeavy when the round began
    bool light = true;          // held at most kHeavy at some moment since
};

// A message another process sent, while it waits in a thread's queue: the copied data and
// the COPYDATASTRUCT the procedure sees live as long as the call.
struct DesktopLink::IncomingSend {
    SentMessage sent{};
    COPYDATASTRUCT copyData{};
    std::string data;
};

namespace {

// Connections served at most: a desktop holds at most 255 processes. Beyond it the
// listening socket is not watched: newcomers wait in its backlog. This also bounds what
// the peers' partial frames hold.
constexpr std::size_t kMaxIncoming = DesktopSockets::kLastSlot;
// Output a peer has not taken above which its connection is read no more (its requests
// wait) and posting on it fails; a connection that stays above it that long is dropped.
constexpr std::size_t kMaxUnsent = 4 * FramedSocket::kMaxFrameBody;
constexpr TimeMs kBackloggedTime = 3000;
// What all connections hold together. An honest exchange holds one frame coming in and its
// answer going out (2 MiB at most), so 30 peers can move their largest messages at once,
// where 255 peers each at the bounds above would make the process hold 1.5 GB.
constexpr std::size_t kMaxBuffered = std::size_t{64} << 20;
// Room a request needs besides its own: its answer, made as it is handled.
constexpr std::size_t kAnswerRoom = 4 + FramedSocket::kMaxFrameBody;
// While connections wait for room, one that holds more than this through a whole round (a
// frame it does not finish, answers it does not take) is dropped; an honest peer holds as
// much only while a frame passes.
constexpr std::size_t kHeavy = 64 * 1024;
constexpr TimeMs kSqueezeRound = kBackloggedTime;
// What is read from one connection each time it is ready, so one busy peer cannot hold the
// thread.
constexpr std::size_t kReadPerReady = 2 * (FramedSocket::kMaxFrameBody + 4);
// How long the listening socket rests when accepting fails for lack of descriptors.
constexpr TimeMs kAcceptRest = 500;

bool IsOpen(const std::vector<PopupMenuRecord>& menus) {
    return std::any_of(menus.begin(), menus.end(), [](const PopupMenuRecord& m) { return m.open; });
}

bool IsOpen(const std::vector<MessageBoxRecord>& boxes) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [](const MessageBoxRecord& b) { return b.answer == 0; });
}

// A control request that could not be done, and why.
DesktopReply Failure(const char* why) {
    DesktopReply reply;
    reply.status = ReplyStatus::Failed;
    reply.payload = why;
    return reply;
}

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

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
    if (refused_ || gettid() != getpid()) return false;
    const FolderLookup folder = DesktopSockets::Folder();
    if (!folder.ok()) return Refuse(folder.error);
    std::string error;
    std::unique_ptr<DesktopSlot> slot = DesktopSlot::Take(folder.path, error);
    if (!slot) return Refuse(error);

    const std::string path = DesktopSockets::SocketPath(folder.path, slot->number());
    const int fd = DesktopSockets::Listen(path, error);
    if (fd < 0) return Refuse(error);
    loop_ = &RunLoop::Current();
    thread_ = std::this_thread::get_id();
    listenFd_ = fd;
    folder_ = folder.path;
    socketPath_ = path;
    [[maybe_unused]] static const bool atEnd = (ProcessEnd::Add(StopServingAtProcessEnd), true);
    slot_ = std::move(slot);
    DesktopSlot* taken = slot_.get();
    WindowTable::Instance().SetProcessSlot(taken->number(), taken->firstSerial(),
                                           [taken](std::uint32_t serial) { taken->Use(serial); });
    published_.clear();
    // What an earlier holder of the slot left names none of ours: replaced (or gone) before
    // others trust the slot.
    PublishNow();
    if (published_.empty()) WindowDirectory::Remove(folder_, taken->number());
    if (!taken->Announce()) {
        const std::string number = std::to_string(taken->number());
        Leave();
        return Refuse("cannot announce desktop slot " + number);
    }
    WatchListening();
    return true;
}

void DesktopLink::Leave() {
    if (slot_ && !OnLinkThread()) return;
    while (!connections_.empty()) Drop(connections_.begin()->first);
    pending_.clear();
    if (squeeze_ != 0) loop_->CancelTask(squeeze_);
    squeeze_ = 0;
    if (slot_) {
        if (listenWatch_ != 0) loop_->UnwatchFd(listenWatch_);
        listenWatch_ = 0;
        listenResting_ = false;
        DesktopSockets::StopListening(listenFd_, socketPath_);
        WindowDirectory::Remove(folder_, slot_->number());
        slot_.reset();
        WindowTable::Instance().SetProcessSlot(WindowTable::kDefaultProcessSlot);
    }
    listenFd_ = -1;
    loop_ = nullptr;
    refused_ = false;
}

void DesktopLink::StopServingAtProcessEnd() {
    UserLock lock;
    DesktopLink& link = Instance();
    if (!link.slot_) return;
    // Nothing runs the loop any more: the socket and the slot go without it.
    DesktopSockets::StopListening(link.listenFd_, link.socketPath_);
    link.listenFd_ = -1;
    WindowDirectory::Remove(link.folder_, link.slot_->number());
    link.slot_.reset();
    WindowTable::Instance().SetProcessSlot(WindowTable::kDefaultProcessSlot);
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
    if (outgoing) {
        outgoing_[slot] = id;
    } else {
        ++incoming_;
    }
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
    const bool incoming = !connection.outgoing;
    connections_.erase(it);
    std::erase(waiting_, id);
    if (incoming) {
        --incoming_;
        WatchListening();
    }
    WakeWaiting();
}

bool DesktopLink::Backlogged(const Connection& connection) {
    return connection.socket.PendingOutput() > kMaxUnsent;
}

bool DesktopLink::Reading(const Connection& connection) {
    return (connection.outgoing || !Backlogged(connection)) && !connection.waiting;
}

std::size_t DesktopLink::Buffered() const {
    std::size_t total = serving_;
    for (const auto& [id, connection] : connections_) total += connection->socket.Held();
    return total;
}

bool DesktopLink::Admit(Connection& connection, std::size_t size) {
    const std::size_t need = size + (connection.outgoing ? 0 : kAnswerRoom);
    const bool turn = waiting_.empty() || waiting_.front() == connection.id;
    if (turn && Buffered() + need <= kMaxBuffered) {
        if (!waiting_.empty()) waiting_.pop_front();
        return true;
    }
    connection.waiting = true;
    connection.need = need;
    if (std::find(waiting_.begin(), waiting_.end(), connection.id) == waiting_.end())
        waiting_.push_back(connection.id);
    StartSqueeze();
    return false;
}

void DesktopLink::WakeWaiting() {
    if (waiting_.empty()) return;
    Connection* first = Find(waiting_.front());
    if (first == nullptr || !first->waiting || Buffered() + first->need > kMaxBuffered) return;
    first->waiting = false;
    loop_->PostTask([this, id = first->id] {
        UserLock lock;
        ReadFrames(id);
    });
}

void DesktopLink::StartSqueeze() {
    if (squeeze_ != 0) return;
    MarkHolders();
    squeeze_ = loop_->PostDelayedTask(kSqueezeRound, [this] { Squeeze(); });
}

void DesktopLink::Squeeze() {
    UserLock lock;
    squeeze_ = 0;
    std::vector<std::uint64_t> holding;
    for (const auto& [id, connection] : connections_) {
        if (connection->marked && !connection->light && connection->socket.Held() > kHeavy)
            holding.push_back(id);
    }
    for (std::uint64_t id : holding) Drop(id);
    if (!waiting_.empty()) StartSqueeze();
}

void DesktopLink::MarkHolders() {
    for (auto& [id, connection] : connections_) {
        connection->marked = connection->socket.Held() > kHeavy;
        connection->light = !connection->marked;
    }
}

void DesktopLink::NoteHolding(Connection& connection) {
    if (connection.socket.Held() <= kHeavy) connection.light = true;
}

void DesktopLink::WatchOutput(Connection& connection) {
    if (!Backlogged(connection)) {
        connection.backlog = 0;
    } else if (connection.backlog == 0) {
        const std::uint64_t spell = connection.backlog = nextBacklog_++;
        loop_->PostDelayedTask(kBackloggedTime, [this, id = connection.id, spell] {
            UserLock lock;
            Connection* stuck = Find(id);
            if (stuck != nullptr && stuck->backlog == spell) Drop(id);  // its peer takes nothing
        });
    }
    FdEvents wanted = Reading(connection) ? FdEvents::Readable : FdEvents::None;
    if (connection.socket.HasPendingOutput()) wanted = wanted | FdEvents::Writable;
    loop_->UpdateWatch(connection.watch, wanted);
}

void DesktopLink::WatchListening() {
    const bool wanted = slot_ && !listenResting_ && incoming_ < kMaxIncoming;
    if (wanted && listenWatch_ == 0) {
        listenWatch_ =
            loop_->WatchFd(listenFd_, FdEvents::Readable, [this](FdEvents) { AcceptAll(); });
    } else if (!wanted && listenWatch_ != 0) {
        loop_->UnwatchFd(listenWatch_);
        listenWatch_ = 0;
    }
}

void DesktopLink::AcceptAll() {
    UserLock lock;
    while (incoming_ < kMaxIncoming) {
        bool exhausted = false;
        const int fd = DesktopSockets::Accept(listenFd_, exhausted);
        if (fd >= 0) {
            Add(fd, false, 0);
            continue;
        }
        // The socket stays readable while a connection waits: rest instead of spinning.
        if (exhausted) {
            listenResting_ = true;
            loop_->PostDelayedTask(kAcceptRest, [this] {
                UserLock lock;
                listenResting_ = false;
                WatchListening();
            });
        }
        break;
    }
    WatchListening();
}

void DesktopLink::OnReady(std::uint64_t id, FdEvents events) {
    UserLock lock;
    Connection* connection = Find(id);
    if (connection == nullptr) return;
    if (Any(events, FdEvents::Writable)) connection->socket.Flush();
    if (!Any(events, FdEvents::Readable | FdEvents::Closed)) {
        NoteHolding(*connection);
        WatchOutput(*connection);
        WakeWaiting();
        return;
    }
    if (!Reading(*connection)) {
        Drop(id);  // gone with its answers untaken, or while it waited for room
        return;
    }
    ReadFrames(id);
}

void DesktopLink::ReadFrames(std::uint64_t id) {
    Connection* connection = Find(id);
    const auto admit = [&](std::size_t size) { return Admit(*connection, size); };
    for (std::size_t taken = 0;
         connection != nullptr && Reading(*connection) && taken < kReadPerReady;) {
        std::optional<std::string> body = connection->socket.ReadFrame(admit);
        if (!body) break;
        taken += 4 + body->size();
        Handle(*connection, *body);
        connection = Find(id);  // handling may have ended it
        if (connection != nullptr) NoteHolding(*connection);
    }
    if (connection == nullptr) return;
    if (!connection->socket.open()) {
        Drop(id);
        return;
    }
    NoteHolding(*connection);
    WatchOutput(*connection);
    WakeWaiting();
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
                                              std::optional<TimeMs> limitMs, bool& timedOut) {
    timedOut = false;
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
    // The alarm only wakes the wait; the clock tells whether the time is up.
    const std::optional<TimeMs> deadline =
        limitMs ? std::optional<TimeMs>(Clock::Now() + *limitMs) : std::nullopt;
    const TaskId alarm = limitMs ? me.loop.PostDelayedTask(*limitMs, [] {}) : 0;
    while (!done()) {
        me.RunIncomingSends();  // the peer may send to us while it works on ours
        if (done()) break;
        if (deadline && Clock::Now() >= *deadline) {
            timedOut = true;
            break;
        }
        UserLock::Released released;
        me.loop.WaitForWork(false);
    }
    if (alarm != 0) me.loop.CancelTask(alarm);
    auto it = pending_.find(id);
    if (timedOut) {
        if (it != pending_.end()) pending_.erase(it);  // its answer, if it comes, is dropped
        return std::nullopt;
    }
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

std::optional<LRESULT> DesktopLink::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         std::optional<TimeMs> limitMs) {
    if (!OnLinkThread()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return std::nullopt;
    }
    if (!MayCross(message, lParam)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    SendMessageRequest request;
    request.hwnd = HandleValue(hwnd);
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data == nullptr || data->cbData > kMaxCopyData ||
            (data->cbData > 0 && data->lpData == nullptr)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return std::nullopt;
        }
        request.lParam = 0;
        request.copyData = CopyData{
            data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData)};
    }
    bool timedOut = false;
    const std::optional<DesktopReply> reply =
        Call(WindowTable::SlotOf(hwnd), {0, std::move(request)}, limitMs, timedOut);
    if (timedOut) {
        SetLastError(ERROR_TIMEOUT);
        return std::nullopt;
    }
    if (!reply || reply->status == ReplyStatus::NoWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    if (reply->status != ReplyStatus::Ok) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    return static_cast<LRESULT>(reply->result);
}

bool DesktopLink::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!OnLinkThread()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return false;
    }
    if (!MayCross(message, lParam) || message == WM_COPYDATA) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    Connection* connection = Outgoing(WindowTable::SlotOf(hwnd));
    if (connection != nullptr && Backlogged(*connection)) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);  // as a full message queue does
        return false;
    }
    PostMessageRequest request;
    request.hwnd = HandleValue(hwnd);
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    if (connection == nullptr || !connection->socket.Send(EncodeRequest({0, request}))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    WatchOutput(*connection);
    return true;
}

bool DesktopLink::IsWindow(HWND hwnd) {
    if (!slot_) return false;
    const unsigned owner = WindowTable::SlotOf(hwnd);
    const std::optional<std::vector<DirectoryEntry>> windows =
        WindowDirectory::Read(folder_, owner);
    return windows && std::any_of(windows->begin(), windows->end(), [&](const DirectoryEntry& e) {
               return e.handle == HandleValue(hwnd);
           });
}

HWND DesktopLink::FindElsewhere(LPCWSTR className, LPCWSTR windowName) {
    // A class atom means nothing in another process.
    if ((className != nullptr && IS_INTRESOURCE(className)) || !EnsureJoined()) return nullptr;
    for (unsigned slot : DesktopSockets::Slots(folder_)) {
        if (slot == slot_->number()) continue;
        const std::optional<std::vector<DirectoryEntry>> windows =
            WindowDirectory::Read(folder_, slot);
        if (!windows) continue;
        for (const DirectoryEntry& entry : *windows) {
            if (!entry.topLevel || WindowTable::SlotOf(HandleFromValue(entry.handle)) != slot)
                continue;
            if (className != nullptr && !NamesEqual(entry.className, className)) continue;
            if (windowName != nullptr && !NamesEqual(entry.title, windowName)) continue;
            return HandleFromValue(entry.handle);
        }
    }
    return nullptr;
}

void DesktopLink::Publish() {
    if (slot_ && WindowTable::Instance().changes() != publishedChanges_) PublishNow();
}

void DesktopLink::PublishNow() {
    publishedChanges_ = WindowTable::Instance().changes();
    std::string bytes = WindowDirectory::Encode(OwnDirectory());
    // A failed write leaves the last version, until the next change.
    if (bytes != published_ && WindowDirectory::Write(folder_, slot_->number(), bytes))
        published_ = std::move(bytes);
}

std::vector<DirectoryEntry> DesktopLink::OwnDirectory() const {
    const unsigned mine = slot_->number();
    std::vector<DirectoryEntry> entries;
    std::unordered_set<std::uint32_t> listed;
    for (const Window* w : WindowTree::DesktopWindow()->children) {  // front first
        if (WindowTable::SlotOf(w->handle) != mine) continue;
        entries.push_back({HandleValue(w->handle), true, w->className, w->text});
        listed.insert(HandleValue(w->handle));
    }
    // The rest are windows for IsWindow only, as FindWindowW finds none of them here either
    // (children, and top-level windows not in the z-order yet).
    WindowTable::Instance().ForEach([&](const Window* w) {
        if (WindowTable::SlotOf(w->handle) == mine && listed.count(HandleValue(w->handle)) == 0)
            entries.push_back({HandleValue(w->handle), false, {}, {}});
    });
    return entries;
}

Window* DesktopLink::OwnWindow(std::uint32_t value) const {
    const HWND hwnd = HandleFromValue(value);
    if (!slot_ || WindowTable::SlotOf(hwnd) != slot_->number()) return nullptr;
    return WindowTable::Instance().Find(hwnd);
}

void DesktopLink::Serve(Connection& connection, const DesktopRequest& request) {
    std::visit(Overloaded{
                   [&](const SendMessageRequest& send) { ServeSend(connection, request.id, send); },
                   [&](const PostMessageRequest& post) { ServePost(post); },
                   [&](const auto& query) {
                       DesktopReply reply = Answer(query);
                       reply.id = request.id;
                       Reply(connection.id, reply);
                   },
               },
               request.body);
}

void DesktopLink::ServeSend(Connection& connection, std::uint32_t id,
                            const SendMessageRequest& request) {
    Window* window = OwnWindow(request.hwnd);
    DesktopReply refusal;
    refusal.id = id;
    if (window == nullptr || window->queue == nullptr || window->thread != thread_) {
        refusal.status = ReplyStatus::NoWindow;
        Reply(connection.id, refusal);
        return;
    }
    // Never trusted: a pointer from another process would point into nothing of ours.
    if (!MayCross(request.message, request.lParam) ||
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
    serving_ += incoming->data.size();
    incoming->sent.finished = [this, connection = connection.id, id, incoming](SentMessage& sent) {
        DesktopReply reply;
        reply.id = id;
        reply.result = sent.result;
        Reply(connection, reply);
        serving_ -= incoming->data.size();
        delete incoming;
        WakeWaiting();
    };
    window->queue->DeliverSent(&incoming->sent);
}

void DesktopLink::ServePost(const PostMessageRequest& request) {
    if (OwnWindow(request.hwnd) == nullptr || !MayCross(request.message, request.lParam) ||
        request.message == WM_COPYDATA) {
        return;  // dropped, as Windows drops a message for a window that is gone
    }
    win32::Post(HandleFromValue(request.hwnd), request.message, static_cast<WPARAM>(request.wParam),
                static_cast<LPARAM>(request.lParam));
}

DesktopReply DesktopLink::Answer(const DescribeRequest&) {
    DesktopReply reply;
    reply.payload = EncodeProcessView(Describe());
    return reply;
}

DesktopReply DesktopLink::Answer(const ClickRequest& request) {
    control_.Click(request.button == ClickButton::Right ? MouseButton::Right : MouseButton::Left,
                   request.at);
    return {};
}

DesktopReply DesktopLink::Answer(const DragRequest& request) {
    control_.Drag(request.from, request.to, 8);
    return {};
}

DesktopReply DesktopLink::Answer(const TrayClickRequest& request) {
    const HWND owner = HandleFromValue(request.owner);
    if (TrayArea::Instance().Find(owner, request.id) == nullptr)
        return Failure("no such tray icon");
    switch (request.how) {
        case TrayClickKind::Left:
            control_.ClickTrayIcon(owner, request.id, MouseButton::Left);
            break;
        case TrayClickKind::Right:
            control_.ClickTrayIcon(owner, request.id, MouseButton::Right);
            break;
        case TrayClickKind::Double:
            control_.DoubleClickTrayIcon(owner, request.id);
            break;
    }
    return {};
}

DesktopReply DesktopLink::Answer(const ChooseMenuRequest& request) {
    if (!IsOpen(control_.PopupMenus())) return Failure("no menu is open");
    control_.ChooseMenuItem(request.item);
    return {};
}

DesktopReply DesktopLink::Answer(const AnswerBoxRequest& request) {
    if (!IsOpen(control_.MessageBoxes())) return Failure("no message box is open");
    control_.AnswerMessageBox(request.answer);
    return {};
}

std::shared_ptr<const Bitmap> DesktopLink::Composed(SnapshotKind what) {
    const std::uint64_t stamp = control_.PictureStamp();
    if (composed_ && composed_->what == what && composed_->stamp == stamp) return composed_->picture;
    auto picture = std::make_shared<const Bitmap>(what == SnapshotKind::Desktop ? control_.Picture()
                                                                                : control_.Backdrop());
    composed_ = ComposedPicture{what, stamp, picture};
    return picture;
}

DesktopReply DesktopLink::Answer(const SnapshotRequest& request) {
    std::shared_ptr<const Bitmap> picture;
    if (request.what == SnapshotKind::Window) {
        composed_.reset();
        if (OwnWindow(request.hwnd) != nullptr) {
            if (std::optional<Bitmap> own = control_.WindowPicture(HandleFromValue(request.hwnd)))
                picture = std::make_shared<const Bitmap>(std::move(*own));
        }
    } else {
        picture = Composed(request.what);
    }
    DesktopReply reply;
    if (!picture) {
        reply.status = ReplyStatus::NoWindow;
        return reply;
    }
    const RECT whole{0, 0, picture->width, picture->height};
    RECT part = whole;
    if (!IsRectEmpty(&request.part) && !IntersectRect(&part, &whole, &request.part)) {
        return Failure("the part lies outside the picture");
    }
    reply.payload = EqualRect(&part, &whole) ? EncodePng(*picture) : EncodePng(*picture, part);
    // A reply travels in one frame: a picture too big for it is asked for in parts.
    if (reply.payload.size() > kMaxCopyData) {
        reply.payload.clear();
        reply.status = ReplyStatus::TooLarge;
        reply.result = PictureSizeResult(picture->width, picture->height);
    }
    // Kept only while it is asked for in parts; the part at its far corner comes last.
    const bool last = part.right == whole.right && part.bottom == whole.bottom;
    if (last && reply.status != ReplyStatus::TooLarge) composed_.reset();
    return reply;
}

DesktopReply DesktopLink::Answer(const PointerRequest& request) {
    const MouseButton button =
        request.button == ClickButton::Right ? MouseButton::Right : MouseButton::Left;
    switch (request.action) {
        case PointerAction::Move:
            control_.MoveMouse(request.at);
            break;
        case PointerAction::Press:
            control_.MoveMouse(request.at);
            control_.Press(button);
            break;
        case PointerAction::Release:
            control_.MoveMouse(request.at);
            control_.Release(button);
            break;
        case PointerAction::Wheel:
            control_.Wheel(request.at, static_cast<short>(request.wheelDelta));
            break;
    }
    return {};
}

DesktopReply DesktopLink::Answer(const KeyRequest& request) {
    switch (request.action) {
        case KeyAction::Down:
            control_.KeyDown(request.virtualKey);
            break;
        case KeyAction::Up:
            control_.KeyUp(request.virtualKey);
            break;
        case KeyAction::Type:
            control_.TypeText(request.text);
            break;
    }
    return {};
}

DesktopReply DesktopLink::Answer(const PictureStampRequest&) {
    DesktopReply reply;
    reply.result = static_cast<std::int64_t>(control_.PictureStamp());
    return reply;
}

DesktopReply DesktopLink::Answer(const SoundsRequest&) {
    std::vector<SoundRecord> sounds = control_.Sounds();
    SoundHistory history;
    const std::size_t kept = std::min(sounds.size(), kMaxSoundsInReply);
    history.older = control_.ForgottenSounds() + (sounds.size() - kept);
    history.newest.assign(std::make_move_iterator(sounds.end() - static_cast<std::ptrdiff_t>(kept)),
                          std::make_move_iterator(sounds.end()));
    DesktopReply reply;
    reply.payload = EncodeSoundHistory(history);
    // Names of any length may have been played; a record that would not fit a frame is
    // refused, not cut.
    if (reply.payload.size() > kMaxCopyData)
        return Failure("the sound record is too large to send");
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

// Linking the session puts the program's windows on the desktop: every program that links
// lumeno_win32_session is made to take this object (the link option in its CMakeLists.txt
// names this symbol), and so installs the link before main.
extern "C" const bool lumeno_win32_session_installed = [] {
    lumeno::win32::ForeignWindows::Install(&lumeno::win32::DesktopLink::Instance());
    return true;
}();
