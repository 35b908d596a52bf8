// The other end of the socket tests, on the host's own sockets on 127.0.0.1: a TCP peer
// that listens, accepts, sends, reads, closes or resets; a listener that never accepts
// (its queue full, so a connection attempt stays unanswered); and a DNS server that
// answers A queries when told to. Every wait is bounded.
//
// The header names nothing of the host's or of Windows' socket declarations, so tests of
// either side include it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace lumeno::win32::testing {

using namespace std::chrono_literals;

class TcpPeer {
public:
    // Listens on 127.0.0.1 at an ephemeral port.
    TcpPeer();
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    std::uint16_t port() const { return port_; }
    // Takes the next connection (closing the one before); false when none came in time.
    bool Accept(std::chrono::milliseconds limit = 5s);
    // Everything, unless the other side takes nothing for `stall` (false then, as on an
    // error). Another thread may send while the test's thread pumps the other side.
    bool Send(const std::string& bytes, std::chrono::milliseconds stall = 10s);
    // Up to `count` bytes, as many as arrive before the time is up.
    std::string Receive(size_t count, std::chrono::milliseconds limit = 5s);
    // Whatever arrives until the connection ends or `quiet` passes without a byte.
    std::string ReceiveAll(std::chrono::milliseconds quiet = 200ms);
    // The accepted connection: closed in order, or reset (the peer then sees a reset).
    void Close();
    void Reset();

private:
    int listener_ = -1;
    int connection_ = -1;
    std::uint16_t port_ = 0;
};

// A client of a server on 127.0.0.1.
class TcpClient {
public:
    // Connects at once (false from connected() when refused).
    explicit TcpClient(std::uint16_t port);
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool Send(const std::string& bytes, std::chrono::milliseconds stall = 10s);
    std::string Receive(size_t count, std::chrono::milliseconds limit = 5s);
    std::string ReceiveAll(std::chrono::milliseconds quiet = 200ms);
    // Whether the server has closed the connection (within `limit`); bytes still waiting
    // are read and dropped.
    bool ClosedByPeer(std::chrono::milliseconds limit = 5s);

private:
    int fd_ = -1;
};

// A port on 127.0.0.1 that nothing listens on (found by binding and closing).
std::uint16_t RefusingPort();

// A listener whose queue is full and that never accepts: a new attempt is never answered.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    std::uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1;
    std::uint16_t port_ = 0;
};

// A DNS server on 127.0.0.1 (UDP) that answers queries for the A record of the names it
// knows, and NXDOMAIN for others, one query per call.
class DnsResponder {
public:
    DnsResponder();
    ~DnsResponder();
    std::uint16_t port() const { return port_; }
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    void Know(const std::string& name, const std::string& dottedAddress);
    // Answers the next query to arrive within `limit`; false when none came.
    bool AnswerOne(std::chrono::milliseconds limit = 5s);
    // Whether a query is waiting, unanswered.
    bool HasQuery(std::chrono::milliseconds limit = 0ms);

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::map<std::string, std::string> known_;
};

}  // namespace lumeno::win32::testing
