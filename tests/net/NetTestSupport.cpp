/*
 * Runs the surroundings a socket test needs and collects what the session delivers. SetUp starts
 * Windows Sockets and makes the sink the program's main window, and TearDown undoes this.
 * Configure must come before a session connects, since it writes the file naming host and port.
 * Delivery then happens only while a test pumps, when UWM_PACKET reaches the sink.
 */
#include "NetTestSupport.h"

#include "platform/win32/ws2_32/RealTimePump.h"

namespace lumeno::net::testing {

std::vector<std::u16string> PacketSink::Texts() const {
    std::vector<std::u16string> texts;
    for (const Delivered& d : delivered) texts.push_back(d.text);
    return texts;
}

LRESULT PacketSink::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UWM_PACKET) {
        auto* packet = reinterpret_cast<PacketText*>(wParam);
        // Text and route are copied here because the packet is valid only during this call.
        delivered.push_back({packet->GetText(), lParam});
        if (onPacket) onPacket(*packet);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void NetTest::SetUp() {
    KernelFixture::SetUp();
    clock_.emplace(1000);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    ASSERT_TRUE(sink.CreateEx(0, AfxRegisterWndClass(0), u"sink", WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr));
    program.m_pMainWnd = &sink;
    program.SetMachineIdentity(u"00.1A.2B.3C.4D.5E");
}

void NetTest::TearDown() {
    program.m_pMainWnd = nullptr;
    sink.DestroyWindow();
    desktop.Reset();
    WSACleanup();
    clock_.reset();
    KernelFixture::TearDown();
}

void NetTest::Configure(const std::string& host, std::uint16_t port) {
    WriteBytes(temp() / "zintra.ini",
               "[ZINTRA]\r\nSERVER=" + host + "\r\nPORT=" + std::to_string(port) + "\r\n");
    program.SetConfigurationPath(WinTemp("zintra.ini"));
}

bool NetTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return win32::testing::PumpUntil(desktop, done, limit);
}

void NetTest::PumpFor(std::chrono::milliseconds period) {
    // The condition never holds, so the pump runs for the whole period.
    PumpUntil([] { return false; }, period);
}

}  // namespace lumeno::net::testing
