/*
 * Runs one poll loop that owns all client sockets and buffers, so clients_ needs no lock. Other
 * threads only append to alerts_ under its lock or set stopping_, then wake the loop through an
 * eventfd. Received bytes go through the client's reader to Handle, and what is to be sent goes
 * through Queue to Flush. A client that ends is closed and marked closing at once but leaves the
 * map only at the end of a pass. Listen has to succeed before Run.
 */
#include "SessionService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

namespace lumeno::peers {
namespace {

constexpr std::string_view kOpen = "<PKT>";
constexpr std::string_view kClose = "</PKT>";

// The first field's value as the program reads it: from the first "<tag>" to the first
// "</tag>" anywhere after it.
std::string FirstValue(const std::string& record, const std::string& tag) {
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    const size_t start = record.find(open);
    if (start == std::string::npos) return {};
    const size_t value = start + open.size();
    // The search starts after the opening tag, so an earlier stray closing tag does not count. A
    // missing tag and an empty value both give an empty string.
    const size_t end = record.find(close, value);
    return end == std::string::npos ? std::string{} : record.substr(value, end - value);
}

// Leading digits are enough: "17x" gives 17. Text without a number, or one too large for int,
// gives 0, which Handle reports as ignored.
int Number(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// One record from "<PKT>" to "</PKT>" with no other start or end in it, so that a client
// reading the relay sees exactly this one record.
bool IsOneRecord(const std::string& record) {
    // The length test also guards the subtraction below: for a bare "<PKT>", 5 - 6 wraps to npos,
    // which would equal the failed search for the end tag.
    return record.size() >= kOpen.size() + kClose.size() && record.rfind(kOpen, 0) == 0 &&
           record.find(kOpen, 1) == std::string::npos &&
           record.find(kClose) == record.size() - kClose.size();
}

std::string Quoted(const std::string& text) {
    // The replace handler substitutes invalid UTF-8, where the default one would throw out of the
    // serving loop. Escaped line breaks keep each report on one line.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

SessionService::SessionService(Options options, Report report)
    : options_(options), report_(std::move(report)) {
    // The eventfd keeps its count, so a wake sent before Run reaches poll is not lost.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SessionService::~SessionService() {
    for (auto& [id, client] : clients_) ::close(client.fd);
    if (listener_ >= 0) ::close(listener_);
    if (wake_ >= 0) ::close(wake_);
}

bool SessionService::Listen() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) return false;
    const int on = 1;
    // Lets a restarted service bind its port while old connections still linger in TIME_WAIT.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
        return false;
    }
    socklen_t length = sizeof address;
    // For port 0 the kernel picks the port, so the real number is read back from the socket.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    return true;
}

void SessionService::Stop() {
    // The flag is set before the wake, so the woken loop finds it when it tests its condition.
    stopping_ = true;
    Wake();
}

void SessionService::Wake() { eventfd_write(wake_, 1); }

// Only queues the alert. The thread in Run does the sending, so the caller never waits on a
// client's socket.
void SessionService::RaiseAlert(const Alert& alert) {
    {
        std::lock_guard guard(alertsLock_);
        alerts_.push_back(alert);
    }
    Wake();
}

void SessionService::Run() {
    while (!stopping_) {
        // The first two entries are fixed, so client i of ids is entry i + 2. Clients accepted
        // during this pass have no entry yet and are first read in the next one.
        std::vector<pollfd> fds{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
        std::vector<int> ids;
        for (auto& [id, client] : clients_) {
            // POLLOUT is asked for only while bytes wait. An idle socket is nearly always
            // writable, and poll would then return at once and spin.
            const bool waiting = client.sent < client.outgoing.size();
            fds.push_back({client.fd, static_cast<short>(POLLIN | (waiting ? POLLOUT : 0)), 0});
            ids.push_back(id);
        }
        // The one-second limit lets DropIdle run even when nothing arrives. After EINTR the
        // revents are still zero, so the pass only looks for idle clients.
        if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            eventfd_t ignored;
            // The count is reset before the queue is taken. The other way round, an alert queued
            // in between would lose its wake and wait for the next one.
            eventfd_read(wake_, &ignored);
            SendQueuedAlerts();
        }
        if (fds[1].revents & POLLIN) AcceptAll();
        for (size_t i = 0; i < ids.size(); ++i) {
            auto it = clients_.find(ids[i]);
            if (it == clients_.end()) continue;
            Client& client = it->second;
            const short ready = fds[i + 2].revents;
            if (ready & (POLLIN | POLLHUP | POLLERR)) ReadFrom(it->first, client);
            if (!client.closing && (ready & POLLOUT)) Flush(it->first, client);
        }
        DropIdle();
        // Erasing waits until here because Relay, SendQueuedAlerts and DropIdle walk the map while
        // a client may be dropped, and callers still hold references to it.
        std::erase_if(clients_, [](const auto& entry) { return entry.second.closing; });
    }
}

void SessionService::AcceptAll() {
    for (;;) {
        // Accepts until the call fails, normally because no connection is waiting, as the listener
        // does not block.
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        if (clients_.size() >= options_.maxClients) {
            ::close(fd);
            report_("refused (too many clients)");
            continue;
        }
        const int id = nextId_++;
        Client& client = clients_[id];
        client.fd = fd;
        client.heard = std::chrono::steady_clock::now();
        report_("connected " + std::to_string(id));
    }
}

void SessionService::ReadFrom(int id, Client& client) {
    char buffer[65536];
    // One read per pass, at most 64 KiB, lets the other clients have their turn; poll reports the
    // rest again.
    const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        ::close(client.fd);
        client.closing = true;
        report_("closed " + std::to_string(id));
        return;
    }
    if (n < 0) return;
    client.heard = std::chrono::steady_clock::now();
    client.reader.Append(buffer, static_cast<size_t>(n));
    while (auto record = client.reader.TakeRecord()) {
        Handle(id, client, *record);
        // Handling a chat record sends to this client too, so it may have been dropped as slow or
        // found closed by now.
        if (client.closing) return;
    }
    if (client.reader.Overflowed()) Drop(id, client, "overlong");
}

void SessionService::Handle(int id, Client& client, const std::string& record) {
    const int kind = Number(FirstValue(record, "GBN"));
    const std::string who = std::to_string(id);
    if (kind == 17) {
        client.member = true;
        report_("login " + who + " " + Quoted(FirstValue(record, "GUID")) + " " +
                Quoted(FirstValue(record, "MEDIA")));
    } else if (kind == 16) {
        report_("keepalive " + who);
    } else if (kind == kChatKind && client.member && IsOneRecord(record)) {
        report_("chat " + who + " " + std::to_string(Relay(record)));
    } else {
        report_("ignored " + who + " " + std::to_string(kind));
    }
}

int SessionService::Relay(const std::string& record) {
    int recipients = 0;
    for (auto& [id, client] : clients_) {
        if (client.closing) continue;
        Queue(id, client, record);
        ++recipients;
    }
    return recipients;
}

void SessionService::Queue(int id, Client& client, const std::string& record) {
    // Counts the unsent bytes, the record and its zero byte. With 4194000 bytes waiting, a record
    // of 303 bytes just fits the 4194304 allowed and one of 304 drops the client.
    if (client.outgoing.size() - client.sent + record.size() + 1 > kOutgoingLimit) {
        Drop(id, client, "slow");
        return;
    }
    client.outgoing.append(record);
    client.outgoing.push_back('\0');
    Flush(id, client);
}

// Sends as much as the socket takes and keeps the place in sent. What is left goes out when Run
// sees POLLOUT, and the buffer is emptied only once all of it is sent.
void SessionService::Flush(int id, Client& client) {
    while (client.sent < client.outgoing.size()) {
        const ssize_t n = ::send(client.fd, client.outgoing.data() + client.sent,
                                 client.outgoing.size() - client.sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        if (n <= 0) {
            ::close(client.fd);
            client.closing = true;
            report_("closed " + std::to_string(id));
            return;
        }
        client.sent += static_cast<size_t>(n);
    }
    if (client.sent == client.outgoing.size()) {
        client.outgoing.clear();
        client.sent = 0;
    }
}

void SessionService::Drop(int id, Client& client, const char* why) {
    ::close(client.fd);
    client.closing = true;
    report_("dropped " + std::to_string(id) + " " + why);
}

void SessionService::SendQueuedAlerts() {
    std::vector<Alert> alerts;
    {
        std::lock_guard guard(alertsLock_);
        // Swapping keeps the lock short, so threads raising alerts do not wait while records are
        // sent.
        alerts.swap(alerts_);
    }
    for (const Alert& alert : alerts) {
        // RaiseAlert takes an alert unchecked, so one that would break the record is skipped here,
        // without a report.
        if (!alert.Problem().empty()) continue;
        const std::string record = alert.Record();
        int members = 0;
        for (auto& [id, client] : clients_) {
            if (client.closing || !client.member) continue;
            Queue(id, client, record);
            ++members;
        }
        report_("alert " + std::to_string(members));
    }
}

void SessionService::DropIdle() {
    const auto now = std::chrono::steady_clock::now();
    for (auto& [id, client] : clients_) {
        // Only received bytes renew heard. A client that just reads what it is sent still has to
        // send keep-alives.
        if (!client.closing && now - client.heard > options_.idleLimit) Drop(id, client, "idle");
    }
}

}  // namespace lumeno::peers
