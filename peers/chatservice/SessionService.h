// The session side of the chat service stand-in: a TCP server on 127.0.0.1 that speaks
// the program's session protocol.
//
// From a client: records of UTF-8 text, each ended by zero bytes. The login (GBN 17, GUID
// and MEDIA) makes the client a member; keep-alives (GBN 16) only keep it alive; chat
// messages (GBN kChatKind) from a member are relayed to every connected client, the
// sender included, when they are one whole record; everything else is ignored, so no
// client changes what another one sees beyond chat messages.
// To a client: records as "<PKT>…</PKT>" followed by exactly one zero byte.
// Alerts (GBN 2005, Alert.h) go to every member through RaiseAlert.
//
// Bounds: at most maxClients at once (more are closed at once); a client is dropped when
// it sends more than ClientRecordReader::kLimit bytes without ending a record, when more
// than kOutgoingLimit bytes wait for it to read, or when it has been silent for
// idleLimit. Nothing a client sends is kept beyond that.
//
// Reports: one line per event, through the Report callback, from the serving thread:
//   connected <n>  |  refused (too many clients)  |  login <n> "<GUID>" "<MEDIA>"
//   keepalive <n>  |  chat <n> <recipients>  |  ignored <n> <GBN>  |  alert <members>
//   closed <n>  |  dropped <n> overlong|slow|idle
// where <n> numbers the clients from 1 in the order they connected, and the quoted values
// are JSON strings.
//
// Thread: Run serves on the calling thread; Stop and RaiseAlert may be called from any
// thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Alert.h"
#include "ClientRecordReader.h"

namespace lumeno::peers {

class SessionService {
public:
    // The kind of the chat messages the demo's pages send (and receive).
    static constexpr int kChatKind = 3000;
    static constexpr size_t kOutgoingLimit = 4 * 1024 * 1024;

    struct Options {
        std::uint16_t port = 0;  // 0: any free port
        size_t maxClients = 64;
        std::chrono::milliseconds idleLimit = std::chrono::seconds(60);
    };
    using Report = std::function<void(const std::string& line)>;

    SessionService(Options options, Report report);
    ~SessionService();
    SessionService(const SessionService&) = delete;
    SessionService& operator=(const SessionService&) = delete;

    // Listens on 127.0.0.1; false when the port cannot be had.
    bool Listen();
    std::uint16_t port() const { return port_; }
    // Serves until Stop.
    void Run();
    void Stop();
    // Sends the alert to every member (reported as "alert <members>").
    void RaiseAlert(const Alert& alert);

private:
    struct Client {
        int fd = -1;
        ClientRecordReader reader;
        std::string outgoing;
        size_t sent = 0;
        bool member = false;
        bool closing = false;
        std::chrono::steady_clock::time_point heard;
    };

    void Wake();
    void AcceptAll();
    void ReadFrom(int id, Client& client);
    void Handle(int id, Client& client, const std::string& record);
    // The number of clients it went to.
    int Relay(const std::string& record);
    void Queue(int id, Client& client, const std::string& record);
    void Flush(int id, Client& client);
    void Drop(int id, Client& client, const char* why);
    void SendQueuedAlerts();
    void DropIdle();

    Options options_;
    Report report_;
    int listener_ = -1;
    int wake_ = -1;
    std::uint16_t port_ = 0;
    int nextId_ = 1;
    std::map<int, Client> clients_;
    std::atomic<bool> stopping_{false};
    std::mutex alertsLock_;
    std::vector<Alert> alerts_;
};

}  // namespace lumeno::peers
