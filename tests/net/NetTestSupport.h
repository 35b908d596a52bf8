// A fixture for the socket layer and the session on real loopback sockets: its own
// folder, desktop session and prefix, the virtual clock (following real time while
// pumping), Windows Sockets started, an application object that is the program's state
// (configuration file, machine identity) and a main window that records every packet the
// session hands it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "afx/Afx.h"
#include "app/ProgramState.h"
#include "app/UserMessages.h"
#include "packet/PacketText.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace lumeno::net::testing {

using namespace std::chrono_literals;
using win32::testing::DnsResponder;
using win32::testing::SilentListener;
using win32::testing::TcpPeer;

class TestProgram : public CWinApp, public ProgramState {
public:
    TestProgram() : CWinApp(u"NetTest") {}
    void SetConfigurationPath(std::u16string path) { m_configPath = std::move(path); }
};

// The application's main window, as the controller is: it keeps what UWM_PACKET brings.
class PacketSink : public CWnd {
public:
    struct Delivered {
        std::u16string text;
        LPARAM route;
    };
    std::vector<Delivered> delivered;
    std::vector<std::u16string> Texts() const;
    // Called during a delivery, while the packet is valid.
    std::function<void(PacketText&)> onPacket;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class NetTest : public win32::testing::KernelFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // zintra.ini beside nothing: the session's host and port.
    void Configure(const std::string& host, std::uint16_t port);
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s);
    void PumpFor(std::chrono::milliseconds period = 100ms);

    // Test time, off the desktop.
    std::optional<win32::ScopedVirtualClock> clock_;
    win32::DesktopControl desktop;
    TestProgram program;
    PacketSink sink;
};

}  // namespace lumeno::net::testing
