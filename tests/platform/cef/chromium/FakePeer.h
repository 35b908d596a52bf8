// The far end of a debugging pipe in unit tests: a socketpair whose one end the code under
// test owns, the other end read and written here as the engine would.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lumeno::cef::chromium::testing {

class FakePeer {
public:
    FakePeer() {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            ours_ = fds[0];
            peer_ = fds[1];
            fcntl(peer_, F_SETFL, fcntl(peer_, F_GETFL) | O_NONBLOCK);
        }
    }
    ~FakePeer() { ClosePeer(); }

    // The end handed to the code under test (it takes ownership).
    int TakeOurs() {
        int fd = ours_;
        ours_ = -1;
        return fd;
    }

    void SendRaw(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t put = write(peer_, bytes.data() + done, bytes.size() - done);
            if (put <= 0) return;
            done += static_cast<std::size_t>(put);
        }
    }
    void Send(const nlohmann::json& message) { SendRaw(message.dump() + std::string(1, '\0')); }

    // Every complete message received so far, parsed.
    std::vector<nlohmann::json> Received() {
        char chunk[65536];
        ssize_t got;
        while ((got = read(peer_, chunk, sizeof chunk)) > 0) buffer_.append(chunk, got);
        std::vector<nlohmann::json> messages;
        std::size_t end;
        while ((end = buffer_.find('\0')) != std::string::npos) {
            messages.push_back(nlohmann::json::parse(buffer_.substr(0, end)));
            buffer_.erase(0, end + 1);
        }
        return messages;
    }

    void ClosePeer() {
        if (peer_ >= 0) close(peer_);
        peer_ = -1;
    }

private:
    int ours_ = -1;
    int peer_ = -1;
    std::string buffer_;
};

}  // namespace lumeno::cef::chromium::testing
