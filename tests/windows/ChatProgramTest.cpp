// The chat windows in the program as a user meets them, on Chromium: started from an
// installation folder of the test's own, the main chat window's page (served on loopback)
// opens a chat room, the room's page opens its side window, moves the room — the side
// window follows — and asks where its window is, the answer reaching its JSRecv exactly;
// a foreign frame and a foreign popup of the main page ask for windows too and get none.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "app/ProgramFixture.h"
#include "controller/MainPageServer.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"
#include "win32/Windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string JsPacket(const std::string& packet) {
    return "Vamoro.jsPacket('" + packet + "', function() {});";
}

class ChatProgramTest : public lumeno::app::testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        if (!UseChromium()) GTEST_SKIP() << "chromium is not installed";
    }

    // The control tool's line of the visible window whose text is `text`.
    std::optional<std::string> WindowLine(const std::string& text) {
        for (const std::string& line : RunTool({"list"}).lines) {
            if (line.find("text=\"" + text + "\"") != std::string::npos &&
                line.find(" visible=1") != std::string::npos) {
                return line;
            }
        }
        return std::nullopt;
    }
    bool Shown(const std::string& text, const std::string& rect, std::chrono::milliseconds limit) {
        return PumpUntil(
            [&] {
                const auto line = WindowLine(text);
                return line && line->find(" rect=" + rect + " ") != std::string::npos;
            },
            limit);
    }
    std::string Windows() {
        std::string all;
        for (const std::string& line : RunTool({"list"}).lines) all += line + "\n";
        return all;
    }
};

TEST_F(ChatProgramTest, PagesOpenARoomAndItsFollowingSideWindowAndForeignPagesNothing) {
    MainPageServer service;
    MainPageServer foreign;
    // As a script literal in the page (the page's own escapes): quotes, a backslash, the end
    // of a script element, a line break, a line separator, a character outside the BMP.
    const std::string hostile = "인용 \\\"따옴\\\" 역\\\\슬래시 <\\/script> 줄\\n바꿈 \\u2028 😀";
    service.AddPage("/main",
                    JsPacket("<PKT><GBN>9000</GBN><CMD>20</CMD><TP>2</TP><DLGTIT>방 1</DLGTIT>"
                             "<URL>room</URL><XX>100</XX><YY>50</YY></PKT>") +
                        "window.open('" + foreign.Url("/popup") + "');",
                    "<iframe src='" + foreign.Url("/frame") + "'></iframe>");
    // The room's page asks for its side window at once; moves its window and asks where it
    // is once the side window has had time to come.
    service.AddPage(
        "/room", JsPacket("<PKT><GBN>9000</GBN><CMD>20</CMD><TP>4</TP><URL>side</URL></PKT>") +
                     "setTimeout(function() {" +
                     JsPacket("<PKT><GBN>9000</GBN><CMD>19</CMD><XX>300</XX><YY>200</YY></PKT>") +
                     JsPacket("<PKT><GBN>9000</GBN><CMD>19</CMD><CALL>1</CALL><MSG>" + hostile +
                              "</MSG></PKT>") +
                     "}, 3000);");
    service.AddPage("/side", "");
    for (const std::string path : {"/frame", "/popup"}) {
        foreign.AddPage(path, JsPacket("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>foreign" + path +
                                       "</DLGTIT><URL>x</URL></PKT>"));
    }

    // The session goes to a port nothing listens on: the chat service is not this test's.
    const fs::path program = Install(
        "install", "[ZINTRA]\nTIT=루메노\nSERVER=127.0.0.1\nWEBPORT=" +
                       std::to_string(service.Port()) + "\nURL=" + service.Url("/main") +
                       "\nPORT=" + std::to_string(lumeno::win32::testing::RefusingPort()) + "\n");
    auto lumeno = Start(program);

    // The room at its packet's place, its side window against its right edge.
    ASSERT_TRUE(Shown("방 1", "100,50,500,650", 40s)) << Windows();
    ASSERT_TRUE(Shown("방 1,s", "496,50,896,650", 30s)) << Windows();
    // The room moves; its side window follows.
    ASSERT_TRUE(Shown("방 1", "300,200,700,800", 30s)) << Windows();
    EXPECT_TRUE(Shown("방 1,s", "696,200,1096,800", 10s)) << Windows();
    // The room's page asked where its window is: its own packet came back, exactly.
    const std::string answer =
        "<PKT><GBN>9000</GBN><CMD>19</CMD><CALL>1</CALL><MSG>인용 \"따옴\" 역\\슬래시 </script> "
        "줄\n바꿈 \u2028 😀</MSG><XX>300</XX><YY>200</YY><WW>400</WW><HH>600</HH>";
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (const std::string& got : service.Received()) {
                if (got.rfind(answer, 0) == 0) return true;
            }
            return false;
        },
        20s));
    // The foreign frame and popup asked too, long before, and got nothing.
    EXPECT_FALSE(WindowLine("foreign/frame"));
    EXPECT_FALSE(WindowLine("foreign/popup"));

    ASSERT_TRUE(PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s))
        << "nothing of the program is left: " << ProcessesOfThisTest();
    EXPECT_EQ(LeftOutside(), "");
}

}  // namespace
