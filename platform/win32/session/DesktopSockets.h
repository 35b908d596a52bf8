// Where the processes of a desktop session meet: the folder <session>/windows, with one
// socket <slot>.sock for each process that joined (slots 1..255), and the slots' lock and
// serial files (DesktopSlot).
//
// Thread: pure functions over the file system; any thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "win32/base/DesktopFolders.h"

namespace lumeno::win32 {

class DesktopSockets {
public:
    static constexpr unsigned kFirstSlot = 1;
    static constexpr unsigned kLastSlot = 255;

    // The folder of the session of DesktopFolders::Session(), made (mode 0700) when missing;
    // refused unless it is a real folder of this user closed to others.
    static FolderLookup Folder();
    // The same folder of a session that exists already, never made; checked the same way
    // when it is there, and given (nobody joined yet) when it is not.
    static FolderLookup ExistingFolder();
    static std::string SocketPath(const std::string& folder, unsigned slot);
    // The slots whose socket file is there and ours (PeerCredentials), in slot order. A
    // process that ended leaves its file behind until the slot's next holder replaces it:
    // connecting tells.
    static std::vector<unsigned> Slots(const std::string& folder);
    // How long Connect waits for a process that takes no connection (its backlog full).
    static constexpr std::chrono::milliseconds kConnectTime{500};
    // A connected non-blocking stream socket to the slot's process, or -1 when the file is
    // not ours, nobody serves it, the process takes no connection within kConnectTime, or
    // it runs as another user. Never waits longer than kConnectTime.
    static int Connect(const std::string& folder, unsigned slot);

    // Serves `path`: a non-blocking listening socket on it (mode 0600; what an earlier
    // holder of the slot left there is replaced), or -1 with `error` saying why.
    static int Listen(const std::string& path, std::string& error);
    // The next waiting connection of a peer of this user, non-blocking; connections of
    // other users are closed unread. -1 when none waits, or when the process has no
    // descriptor (or memory) left for it: `exhausted` tells, and the connection waits in
    // the backlog for a later try.
    static int Accept(int listenFd, bool& exhausted);
    // Stops serving: closes the socket and removes its file.
    static void StopListening(int listenFd, const std::string& path);
};

}  // namespace lumeno::win32
