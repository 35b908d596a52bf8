// The baseline of SessionBench.cpp: the same peer sending the same records on loopback,
// read with plain recv calls of 512 bytes (polling when nothing waits), nothing else.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "StreamRecords.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"

namespace {

using lumeno::win32::testing::TcpPeer;

// Non-blocking, so connect normally returns with the handshake still under way; the caller learns
// the outcome from peer.Accept() and owns the descriptor.
int ConnectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int size = 16384;  // as the session asks for
    // Set before connect, because TCP settles its window scale during the handshake.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

void RawLoopback512(benchmark::State& state) {
    const auto wireSize = static_cast<size_t>(state.range(0));
    TcpPeer peer;
    const int fd = ConnectTo(peer.port());
    // The sender thread has not started yet, so this exit has only the descriptor to close.
    if (!peer.Accept()) {
        state.SkipWithError("no connection");
        ::close(fd);
        return;
    }
    const std::string batch = lumeno::bench::Batch(wireSize);
    // Sends from its own thread: a batch (2621 records, 262100 bytes, for a wire size of 100) can
    // outgrow the socket buffers and block until this thread reads.
    std::thread sender([&] {
        while (peer.Send(batch)) {
        }
    });
    char buffer[512];
    for (auto _ : state) {
        size_t received = 0;
        while (received < batch.size()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                received += static_cast<size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                // The poll result is not needed: after data or a timeout alike, the next recv
                // decides.
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, 1000);
            } else {
                break;
            }
        }
    }
    ::close(fd);
    // The sender leaves its loop only when Send returns false, so both ends close before the join,
    // which could otherwise wait forever.
    peer.Close();
    sender.join();
    state.SetItemsProcessed(
        static_cast<int64_t>(state.iterations() * lumeno::bench::RecordsPerBatch(wireSize)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * batch.size()));
}
// Wall time, since waits in poll use no CPU time.
BENCHMARK(RawLoopback512)->Arg(100)->Arg(16384)->UseRealTime()->MinTime(1.0);

}  // namespace
