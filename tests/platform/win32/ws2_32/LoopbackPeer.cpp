/*
 * Plays the remote end of a socket test with the host's own sockets on the loopback address. The
 * classes own raw descriptors and leave the transfers to shared helpers, which poll before each
 * send or receive so that a silent other side costs a limited time. A TcpPeer transfers on its
 * accepted connection, so Accept has to come before Send or Receive. DnsResponder leaves queries
 * waiting in its socket until AnswerOne takes one and replies from the names stored by Know. A
 * descriptor of -1 stands for closed throughout.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace lumeno::win32::testing {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Finds the port the system chose for a socket bound to port 0. If getsockname fails, the zeroed
// address makes the result 0.
std::uint16_t BoundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// The caller owns the descriptor returned. A failed bind closes it before throwing, so nothing
// leaks.
int BoundSocket(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    const sockaddr_in address = Loopback(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    return fd;
}

// True also when poll reports an error or a hang-up, so callers still check the call that follows.
// A timeout and a failed poll both give false. poll ignores a descriptor of -1, so waiting on a
// closed one runs out the limit.
bool WaitFor(int fd, short events, std::chrono::milliseconds limit) {
    pollfd entry{fd, events, 0};
    return ::poll(&entry, 1, static_cast<int>(limit.count())) > 0;
}

// The stall limit applies to each wait, not to the whole transfer: a slow reader that keeps taking
// bytes can stretch it. Empty input succeeds without touching the socket.
bool SendOn(int fd, const std::string& bytes, std::chrono::milliseconds stall) {
    size_t done = 0;
    while (done < bytes.size()) {
        if (!WaitFor(fd, POLLOUT, stall)) return false;
        // MSG_NOSIGNAL turns a broken connection into an error instead of a SIGPIPE that would end
        // the process. MSG_DONTWAIT makes send take what fits; otherwise a large rest could block
        // past the stall limit.
        const ssize_t n =
            ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Here the limit covers the whole call, as each wait gets only what is left of it. An end, an
// error or the timeout returns the bytes read so far.
std::string ReceiveOn(int fd, size_t count, std::chrono::milliseconds limit) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (bytes.size() < count) {
        // Kept at zero or above because poll takes a negative timeout as no limit at all.
        const auto left = std::max(std::chrono::milliseconds(0),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now()));
        if (!WaitFor(fd, POLLIN, left)) break;
        char buffer[65536];
        // Never reads past count, so bytes beyond it stay in the socket for the next call.
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// The quiet time starts again after each piece, so it limits the gaps between bytes and not the
// length of the call.
std::string ReceiveAllOn(int fd, std::chrono::milliseconds quiet) {
    std::string bytes;
    while (WaitFor(fd, POLLIN, quiet)) {
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// Setting -1 makes a second call do nothing. Without it, a Close followed by the destructor would
// close the same number twice, and by then it might belong to another socket.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

TcpPeer::TcpPeer() {
    listener_ = BoundSocket(SOCK_STREAM);
    ::listen(listener_, 16);
    // The socket is listening by now, so a client can connect before Accept is called; the
    // connection waits in the queue.
    port_ = BoundPort(listener_);
}

TcpPeer::~TcpPeer() {
    CloseFd(connection_);
    CloseFd(listener_);
}

bool TcpPeer::Accept(std::chrono::milliseconds limit) {
    // The old connection goes first, even if no new one comes, so after a false result there is no
    // connection at all.
    CloseFd(connection_);
    if (listener_ < 0 || !WaitFor(listener_, POLLIN, limit)) return false;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
}

bool TcpPeer::Send(const std::string& bytes, std::chrono::milliseconds stall) {
    return SendOn(connection_, bytes, stall);
}

std::string TcpPeer::Receive(size_t count, std::chrono::milliseconds limit) {
    return ReceiveOn(connection_, count, limit);
}

std::string TcpPeer::ReceiveAll(std::chrono::milliseconds quiet) {
    return ReceiveAllOn(connection_, quiet);
}

void TcpPeer::Close() { CloseFd(connection_); }

void TcpPeer::Reset() {
    // Linger switched on with a time of zero makes close send a reset instead of an orderly end
    // and drop data not yet sent.
    linger reset{1, 0};
    ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    CloseFd(connection_);
}

TcpClient::TcpClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Leaves fd_ at -1, which is how connected() reports the refusal.
        CloseFd(fd_);
    }
}

TcpClient::~TcpClient() { CloseFd(fd_); }

bool TcpClient::Send(const std::string& bytes, std::chrono::milliseconds stall) {
    return SendOn(fd_, bytes, stall);
}

std::string TcpClient::Receive(size_t count, std::chrono::milliseconds limit) {
    return ReceiveOn(fd_, count, limit);
}

std::string TcpClient::ReceiveAll(std::chrono::milliseconds quiet) {
    return ReceiveAllOn(fd_, quiet);
}

// Looks in steps of 10 ms until the deadline. Bytes that arrive are dropped and the loop goes on;
// an orderly end or a reset counts as closed.
bool TcpClient::ClosedByPeer(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!WaitFor(fd_, POLLIN, 10ms)) continue;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    }
    return false;
}

// The socket is bound but never listens, which is enough to learn a free port. Nothing holds the
// port after the close, so it should be used soon.
std::uint16_t RefusingPort() {
    const int fd = BoundSocket(SOCK_STREAM);
    const std::uint16_t port = BoundPort(fd);
    ::close(fd);
    return port;
}

SilentListener::SilentListener() {
    listener_ = BoundSocket(SOCK_STREAM);
    // A queue of one, filled at once: later attempts are dropped unanswered.
    ::listen(listener_, 0);
    port_ = BoundPort(listener_);
    // The connection that takes up the queue. It must stay open as long as the listener does, so
    // the destructor is what closes it.
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port_);
    ::connect(filler_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

SilentListener::~SilentListener() {
    CloseFd(filler_);
    CloseFd(listener_);
}

DnsResponder::DnsResponder() {
    socket_ = BoundSocket(SOCK_DGRAM);
    port_ = BoundPort(socket_);
}

DnsResponder::~DnsResponder() { CloseFd(socket_); }

// AnswerOne compares names byte for byte, so give the name as it will be asked, without a final
// dot. Giving it again replaces the address.
void DnsResponder::Know(const std::string& name, const std::string& dottedAddress) {
    known_[name] = dottedAddress;
}

// Only looks: the query stays in the socket for AnswerOne to take.
bool DnsResponder::HasQuery(std::chrono::milliseconds limit) {
    return WaitFor(socket_, POLLIN, limit);
}

bool DnsResponder::AnswerOne(std::chrono::milliseconds limit) {
    if (!WaitFor(socket_, POLLIN, limit)) return false;
    unsigned char query[512];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(socket_, query, sizeof query, 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    // A DNS header is 12 bytes, so anything shorter has no question to answer.
    if (n < 12) return false;
    // The question: labels from offset 12, then type and class.
    std::string name;
    size_t at = 12;
    while (at < static_cast<size_t>(n) && query[at] != 0) {
        const size_t label = query[at];
        if (!name.empty()) name += '.';
        name.append(reinterpret_cast<const char*>(query + at + 1), label);
        at += label + 1;
    }
    // Skips the zero byte that ends the name, then two bytes of type and two of class. For
    // chat.lumeno.test the labels take 5, 7 and 5 bytes, so the zero is at 29 and the question
    // ends at 34.
    const size_t questionEnd = at + 5;
    if (questionEnd > static_cast<size_t>(n)) return false;
    auto it = known_.find(name);

    // Copying the query keeps its ID, by which the client matches the reply, and its question.
    // Whatever follows the question is left out.
    std::vector<unsigned char> reply(query, query + questionEnd);
    reply[2] = 0x81;                              // a response to a recursive query
    reply[3] = it != known_.end() ? 0x80 : 0x83;  // recursion available; NXDOMAIN if unknown
    reply[6] = 0;
    reply[7] = it != known_.end() ? 1 : 0;  // answers
    // Sets the counts of the authority and additional sections to zero. The query may have
    // announced an additional record, which the copy above no longer holds.
    reply[8] = reply[9] = reply[10] = reply[11] = 0;
    if (it != known_.end()) {
        in_addr address{};
        inet_pton(AF_INET, it->second.c_str(), &address);
        const unsigned char answer[] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
        reply.insert(reply.end(), answer, answer + sizeof answer);
        // inet_pton has stored the address in network order, so its four bytes go into the record
        // as they are.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
        reply.insert(reply.end(), bytes, bytes + 4);
    }
    ::sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
             fromLength);
    return true;
}

}  // namespace lumeno::win32::testing
