/*
 * Resolves a host name to IPv4 addresses with c-ares, driven by the run loop of the thread that
 * calls Start. Open creates the channel; c-ares then names the sockets to watch through
 * OnSocketState, and ready sockets and timeouts lead back into ares_process_fd. OnAnswer keeps the
 * outcome and posts the completion to the loop. Destroying the HostLookup before that task runs
 * cancels it, so the completion is not called.
 */
#include "win32/ws2_32/HostLookup.h"

#include <ares.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "win32/base/Clock.h"
#include "win32/base/RunLoop.h"
#include "win32/ws2_32/WinSockCodes.h"

namespace lumeno::win32::ws2_32 {
namespace {

// Guards resolverForTests, which Open copies; a later change affects only lookups opened after it.
std::mutex resolverLock;
std::optional<HostLookup::Resolver> resolverForTests;

// Failures that may pass, such as a timeout or a refused connection, become WSATRY_AGAIN; a status
// not listed is reported as unrecoverable.
int WinSockErrorFromAres(int status) {
    switch (status) {
        case ARES_ENOTFOUND:
        case ARES_EBADNAME:
            return WSAHOST_NOT_FOUND;
        case ARES_ENODATA:
            return WSANO_DATA;
        case ARES_ETIMEOUT:
        case ARES_ECONNREFUSED:
        case ARES_ESERVFAIL:
            return WSATRY_AGAIN;
        case ARES_ENOMEM:
            return WSAENOBUFS;
        default:
            return WSANO_RECOVERY;
    }
}

// Makes a deep copy, because c-ares owns the entry and frees it after the callback. Addresses
// other than 4-byte IPv4 are left out, and OnAnswer reports an empty list as WSANO_DATA.
HostAddresses FromHostent(const hostent& entry) {
    HostAddresses host;
    if (entry.h_name != nullptr) host.name = entry.h_name;
    for (char** alias = entry.h_aliases; alias != nullptr && *alias != nullptr; ++alias) {
        host.aliases.emplace_back(*alias);
    }
    if (entry.h_addrtype == AF_INET && entry.h_length == 4) {
        for (char** address = entry.h_addr_list; address != nullptr && *address != nullptr;
             ++address) {
            std::array<unsigned char, 4> bytes;
            std::memcpy(bytes.data(), *address, bytes.size());
            host.addresses.push_back(bytes);
        }
    }
    return host;
}

}  // namespace

// c-ares and the loop's callbacks hold raw pointers to this state, so it must keep its address and
// cancel them before it goes. A timer or delivery of 0 means that no such task is pending.
struct HostLookup::State {
    using Completion = HostLookup::Completion;

    RunLoop* loop = &RunLoop::Current();
    ares_channel channel = nullptr;
    HostLookup::Completion done;
    std::map<int, WatchId> watches;
    TaskId timer = 0;
    TaskId delivery = 0;
    bool finished = false;
    int error = 0;
    HostAddresses result;

    ~State() {
        loop->CancelTask(timer);
        loop->CancelTask(delivery);
        // Destroying the channel answers the query with ARES_EDESTRUCTION, which is
        // ignored, and closes its sockets through the state callback.
        finished = true;
        if (channel != nullptr) ares_destroy(channel);
        // Runs after ares_destroy, whose state callback erases entries as sockets close; only what
        // is left is unwatched here.
        for (auto& [fd, watch] : watches) loop->UnwatchFd(watch);
    }

    static void OnSocketState(void* data, ares_socket_t fd, int readable, int writable) {
        auto* self = static_cast<State*>(data);
        auto it = self->watches.find(fd);
        // Neither direction wanted means c-ares is done with the socket. The watch has to go now,
        // as the system may give the same descriptor number to another socket.
        if (!readable && !writable) {
            if (it != self->watches.end()) {
                self->loop->UnwatchFd(it->second);
                self->watches.erase(it);
            }
            return;
        }
        FdEvents events = FdEvents::None;
        if (readable) events = events | FdEvents::Readable;
        if (writable) events = events | FdEvents::Writable;
        if (it != self->watches.end()) {
            self->loop->UpdateWatch(it->second, events);
        } else {
            self->watches[fd] = self->loop->WatchFd(
                fd, events, [self, fd](FdEvents ready) { self->OnReady(fd, ready); });
        }
    }

    static void OnAnswer(void* data, int status, int, hostent* entry) {
        auto* self = static_cast<State*>(data);
        if (self->finished) return;
        self->finished = true;
        if (status == ARES_SUCCESS && entry != nullptr) {
            self->result = FromHostent(*entry);
            self->error = self->result.addresses.empty() ? WSANO_DATA : 0;
        } else {
            self->error = WinSockErrorFromAres(status);
        }
        // c-ares may answer inside ares_gethostbyname and must not see its channel
        // destroyed from its own callback: the completion runs from the loop.
        self->delivery = self->loop->PostTask([self] {
            self->delivery = 0;
            // The completion may destroy the lookup, and with it this state.
            const Completion done = std::move(self->done);
            const int error = self->error;
            const HostAddresses result = std::move(self->result);
            done(error, result);
        });
    }

    void OnReady(int fd, FdEvents ready) {
        // A closed socket counts as readable, so that c-ares reads from it and notices the end or
        // error itself.
        const bool readable = Any(ready, FdEvents::Readable | FdEvents::Closed);
        const bool writable = Any(ready, FdEvents::Writable);
        ares_process_fd(channel, readable ? fd : ARES_SOCKET_BAD, writable ? fd : ARES_SOCKET_BAD);
        // Processing may have answered the query or begun another try, so the old deadline no
        // longer holds.
        ScheduleTimeout();
    }

    void ScheduleTimeout() {
        loop->CancelTask(timer);
        timer = 0;
        if (finished) return;
        timeval wait{};
        // Null means that c-ares has no timeout pending, so no timer is needed.
        if (ares_timeout(channel, nullptr, &wait) == nullptr) return;
        // Rounds up to whole milliseconds: 1500 microseconds give 2 ms. Rounding down would wake
        // the loop before the deadline, with nothing yet to time out.
        const TimeMs ms = static_cast<TimeMs>(wait.tv_sec) * 1000 + (wait.tv_usec + 999) / 1000;
        timer = loop->PostDelayedTask(ms, [this] {
            timer = 0;
            // With no socket given, c-ares only handles expired timeouts, retrying or failing the
            // query.
            ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
            ScheduleTimeout();
        });
    }

    int Open() {
        static std::once_flag library;
        std::call_once(library, [] { ares_library_init(ARES_LIB_INIT_ALL); });
        std::optional<HostLookup::Resolver> resolver;
        {
            std::lock_guard guard(resolverLock);
            resolver = resolverForTests;
        }
        ares_options options{};
        int mask = ARES_OPT_SOCK_STATE_CB;
        options.sock_state_cb = &State::OnSocketState;
        options.sock_state_cb_data = this;
        // Declared outside the block because `options` points into it until ares_init_options has
        // run.
        std::string lookups;
        if (resolver) {
            lookups = resolver->lookups;
            options.lookups = lookups.data();
            options.timeout = resolver->timeoutMs;
            options.tries = resolver->tries;
            // An empty domain list, set through ARES_OPT_DOMAINS, keeps the system's search
            // domains out of test lookups.
            options.domains = nullptr;
            options.ndomains = 0;
            mask |= ARES_OPT_LOOKUPS | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_DOMAINS;
        }
        if (ares_init_options(&channel, &options, mask) != ARES_SUCCESS) {
            channel = nullptr;
            return WSANO_RECOVERY;
        }
        if (resolver && !resolver->servers.empty() &&
            ares_set_servers_ports_csv(channel, resolver->servers.c_str()) != ARES_SUCCESS) {
            // The channel stays set here, so ~State destroys it; after a failed init it is null
            // and skipped.
            return WSANO_RECOVERY;
        }
        return 0;
    }
};

std::unique_ptr<HostLookup> HostLookup::Start(const std::string& name, Completion done,
                                              int& error) {
    auto state = std::make_unique<State>();
    state->done = std::move(done);
    error = state->Open();
    // On failure the state is destroyed without calling `done`; the caller learns of it only
    // through `error`.
    if (error != 0) return nullptr;
    // The answer may come inside this call. OnAnswer then only posts the completion, and
    // ScheduleTimeout sees `finished` and sets no timer.
    ares_gethostbyname(state->channel, name.c_str(), AF_INET, &State::OnAnswer, state.get());
    state->ScheduleTimeout();
    // Moving the unique_ptr leaves the State at its address, so the pointer given to c-ares stays
    // good.
    return std::unique_ptr<HostLookup>(new HostLookup(std::move(state)));
}

HostLookup::HostLookup(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defaulted here, where State is a complete type, as unique_ptr needs to delete it.
HostLookup::~HostLookup() = default;

void HostLookup::UseResolver(std::optional<Resolver> resolver) {
    std::lock_guard guard(resolverLock);
    resolverForTests = std::move(resolver);
}

}  // namespace lumeno::win32::ws2_32
