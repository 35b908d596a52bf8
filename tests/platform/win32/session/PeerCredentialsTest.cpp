// The peer checks of the desktop sockets.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/session/PeerCredentials.h"

namespace lumeno::win32 {
namespace {

// Both checks run on real sockets in the fixture's temporary folder, because the answer depends on
// file kinds, owners and peers that only the kernel can supply. The cases that need a second user
// switch to id 65534 and run only as root.
class PeerCredentialsTest : public testing::KernelFixture {
protected:
    // A listening socket at `path`; its fd.
    static int Listen(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and at most size - 1 bytes are copied, so the path stays
        // terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // ASSERT macros need a void function, so failures here are only recorded and the fd is
        // returned either way.
        EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd, 4), 0);
        return fd;
    }
};

TEST_F(PeerCredentialsTest, OnlyASocketOfOursIsOurSocketFile) {
    const std::string socketPath = (temp() / "a.sock").string();
    const int fd = Listen(socketPath);
    WriteBytes(temp() / "plain", "x");
    // The link's target passes the check itself, so a refusal shows that the link is judged and
    // not what it points to.
    ASSERT_EQ(symlink(socketPath.c_str(), (temp() / "link.sock").c_str()), 0);
    EXPECT_TRUE(PeerCredentials::IsOurSocketFile(socketPath));
    EXPECT_FALSE(PeerCredentials::IsOurSocketFile((temp() / "plain").string()));
    EXPECT_FALSE(PeerCredentials::IsOurSocketFile((temp() / "link.sock").string()));
    EXPECT_FALSE(PeerCredentials::IsOurSocketFile((temp() / "missing").string()));
    // Only root can give the file away. The same path passed above, so the owner is the one thing
    // that changed.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(socketPath.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(PeerCredentials::IsOurSocketFile(socketPath));
    }
    close(fd);
}

TEST_F(PeerCredentialsTest, APeerIsOfTheSameUserOnlyWhenItRunsAsUs) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(PeerCredentials::IsSameUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(PeerCredentials::IsSameUser(-1));
    if (geteuid() != 0) GTEST_SKIP() << "a peer of another user needs root";

    // Another user connects to us, and we connect to another user's socket.
    ASSERT_EQ(chmod(temp().c_str(), 0777), 0);
    const std::string ours = (temp() / "ours.sock").string();
    const std::string theirs = (temp() / "theirs.sock").string();
    const int listener = Listen(ours);
    ASSERT_EQ(chmod(ours.c_str(), 0666), 0);
    // Our listener exists before the fork, so the child can connect at once; its connection waits
    // in the backlog until the accept below.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        // Each exit code names the step that failed.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        // Their socket listens and is opened to others before the child connects to ours. The
        // parent's accept returning therefore proves that its own connect further down cannot come
        // too early.
        const int theirListener = Listen(theirs);
        chmod(theirs.c_str(), 0666);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, ours.c_str(), sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            _exit(11);
        // Keeps the child alive until the parent has connected.
        const int accepted = accept(theirListener, nullptr, nullptr);  // our connection to them
        _exit(accepted >= 0 ? 0 : 12);
    }
    const int fromThem = accept(listener, nullptr, nullptr);
    ASSERT_GE(fromThem, 0);
    EXPECT_FALSE(PeerCredentials::IsSameUser(fromThem));
    const int toThem = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, theirs.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(connect(toThem, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_FALSE(PeerCredentials::IsSameUser(toThem));
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {listener, fromThem, toThem}) close(fd);
}

}  // namespace
}  // namespace lumeno::win32
