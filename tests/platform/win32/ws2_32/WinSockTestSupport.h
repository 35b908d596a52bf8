// A fixture for Windows Sockets tests: Windows Sockets started, the virtual clock and the
// logging window of WindowTest as the notification window, real sockets on 127.0.0.1
// (LoopbackPeer.h for the host's side), and bounded real-time pumping of the thread's
// messages and run loop.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "LoopbackPeer.h"
#include "platform/win32/win32u/WindowTestSupport.h"
#include "win32/Windows.h"

namespace lumeno::win32::testing {

struct Notification {
    SOCKET socket;
    WORD event;
    WORD error;
    bool operator==(const Notification&) const = default;
};
void PrintTo(const Notification& n, std::ostream* os);

class WinSockTest : public WindowTest {
public:
    static sockaddr_in Loopback(std::uint16_t port);

protected:
    static constexpr UINT kSocketMessage = WM_USER + 10;
    static constexpr UINT kLookupMessage = WM_USER + 11;

    void SetUp() override;
    void TearDown() override;

    // Runs messages and the loop until `done` or the real-time limit (RealTimePump.h).
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s);
    // Runs messages and the loop for `period` of real time.
    void PumpFor(std::chrono::milliseconds period = 100ms);

    // The socket notifications that reached the window so far, in order.
    std::vector<Notification> Notifications(SOCKET socket) const;
    std::vector<WORD> Events(SOCKET socket) const;
    void ForgetNotifications() { ClearLog(); }

    // A non-blocking socket selected for every event on the window.
    SOCKET SelectedSocket(long events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT |
                                        FD_CLOSE);
    // A selected socket connected to `peer`, with FD_CONNECT and FD_WRITE seen and
    // forgotten; the peer holds the accepted connection.
    SOCKET ConnectedTo(TcpPeer& peer);

    HWND window = nullptr;
};

}  // namespace lumeno::win32::testing
