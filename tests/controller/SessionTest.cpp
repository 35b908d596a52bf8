// The controller's session with the chat service, against a peer on real loopback sockets
// and the controller's timers on the virtual clock: the login one second after creation,
// keep-alives every ten seconds, a new session after the link went down, records
// forwarded to the service and the service's records fanned out, and the main chat page's
// version check once the window has been seen visible.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"
#include "platform/win32/ws2_32/RealTimePump.h"
#include "win32/Windows.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using lumeno::controller::testing::ControllerFixture;
using lumeno::win32::testing::TcpPeer;
using Texts = std::vector<std::u16string>;

const std::string kLogin =
    "<PKT><GBN>17</GBN><GUID>00.1A.2B.3C.4D.5E</GUID><MEDIA>PC</MEDIA></PKT>\0\0"s;
const std::string kKeepAlive = "<PKT><GBN>16</GBN></PKT>\0\0"s;

class SessionTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        Start("[ZINTRA]\nSERVER=127.0.0.1\nPORT=" + std::to_string(peer.port()) + "\n");
    }
    // Runs the program's messages and sockets in real time until `done`, bounded.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        return lumeno::win32::testing::PumpUntil(desktop, done, limit);
    }
    // The connection timer's session, accepted by the peer, and its login read.
    bool Connected() {
        return Pump([&] { return peer.Accept(1ms); }) && peer.Receive(kLogin.size()) == kLogin;
    }

    TcpPeer peer;
};

TEST_F(SessionTest, LogsInOneSecondAfterCreationWithTheMachineIdentity) {
    desktop.AdvanceBy(999);
    EXPECT_FALSE(peer.Accept(100ms));
    desktop.AdvanceBy(1);
    ASSERT_TRUE(Connected());
    EXPECT_EQ(ProgramState::Current()->MachineIdentity(), u"00.1A.2B.3C.4D.5E");
}

TEST_F(SessionTest, KeepsTheLinkAliveEveryTenSeconds) {
    desktop.AdvanceBy(1000);
    ASSERT_TRUE(Connected());
    for (int tick = 0; tick < 2; ++tick) {
        desktop.AdvanceBy(10000);
        EXPECT_EQ(peer.Receive(kKeepAlive.size()), kKeepAlive) << tick;
    }
}

TEST_F(SessionTest, ALinkThatWentDownIsStartedAgainASecondAfterTheNextWatchdogTick) {
    desktop.AdvanceBy(1000);
    ASSERT_TRUE(Connected());
    peer.Close();
    // The session learns of the close from its socket; the watchdog then starts anew.
    Pump([] { return false; }, 200ms);
    desktop.AdvanceBy(10000);
    EXPECT_FALSE(peer.Accept(100ms)) << "not before the connection timer";
    desktop.AdvanceBy(1000);
    EXPECT_TRUE(Connected()) << "a new session with a new login";
}

TEST_F(SessionTest, ForwardsRecordsForTheServiceAndFansOutTheServicesRecords) {
    CMyBrowserFrame* main = MainChatWindow();
    ASSERT_TRUE(Connected());
    Dispatch(u"<PKT><GBN>3000</GBN><MSG>안녕 100%</MSG></PKT>", 2);
    const std::string forwarded = "<PKT><GBN>3000</GBN><MSG>안녕 100％</MSG></PKT>\0\0"s;
    EXPECT_EQ(peer.Receive(forwarded.size()), forwarded);
    Dispatch(u"<PKT><GBN>3000</GBN></PKT>", 0);  // executed only
    EXPECT_EQ(peer.Receive(1, 200ms), "");

    ASSERT_TRUE(peer.Send("<PKT><GBN>2005</GBN><NMSG>삼성전자</NMSG></PKT>"s + '\0'));
    const Texts alert = {
        DeliveryOf(u"<PKT><GBN>2005</GBN><NMSG>삼성전자</NMSG>"
                   u"<CLOSESEC>20</CLOSESEC><SOUND>ON</SOUND></PKT>")};
    EXPECT_TRUE(Pump([&] { return Delivered(main) == alert; })) << "with the alarm defaults";
}

TEST_F(SessionTest, TheVersionCheckRunsOnceWhenTheMainChatWindowIsSeenVisibleAtATick) {
    CMyBrowserFrame* main = MainChatWindow();  // 1.1 s: the connection has started
    ASSERT_TRUE(Connected());
    main->ShowWindow(SW_HIDE);
    desktop.AdvanceBy(15000);  // the first tick finds the window hidden
    EXPECT_TRUE(Scripts(main, u"JSVerCheck").empty());
    main->ShowWindow(SW_SHOW);
    desktop.AdvanceBy(15000);
    EXPECT_EQ(Scripts(main, u"JSVerCheck"), Texts{u"JSVerCheck('1.5')"});
    desktop.AdvanceBy(30000);
    EXPECT_EQ(Scripts(main, u"JSVerCheck").size(), 1u) << "once";
}

}  // namespace
