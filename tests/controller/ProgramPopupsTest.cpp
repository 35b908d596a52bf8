// Alerts and popups as a user meets them, on Chromium: the program started from an
// installation folder of the test's own, in session with the chat service stand-in on
// loopback. An alert the service sends raises a notification popup in its kind's colours
// (none while the user's alarm is off, though the record still reaches the chat page) and
// plays the alert sound unless the user turned it off; a click on the popup's message opens
// the room's window on the room's page; a page's CMD 22 opens a popup browser window on its
// address.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "MainPageServer.h"
#include "app/ProgramFixture.h"
#include "win32/Windows.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/gdi32/PngCodec.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumeno::win32::testing::ChildProcess;

class ProgramPopupsTest : public lumeno::app::testing::ProgramFixture {
protected:
    static constexpr const char* kTitle = "루메노 알림 시험";

    void SetUp() override {
        ProgramFixture::SetUp();
        if (!UseChromium()) GTEST_SKIP() << "chromium is not installed";
    }
    // The control tool's window lines holding every one of `parts`.
    // Listed windows (lines with a class) that contain every one of `parts`.
    std::vector<std::string> Lines(std::vector<std::string> parts) {
        parts.push_back(" class=");
        return ListedLines(parts);
    }
    std::optional<std::string> WaitForLine(const std::vector<std::string>& parts) {
        std::optional<std::string> line;
        PumpUntil(
            [&] {
                const auto lines = Lines(parts);
                if (!lines.empty()) line = lines.front();
                return line.has_value();
            },
            30s);
        return line;
    }
    // The page sends `settings`, then a chat message the service relays back: once that is
    // back, the program has taken the settings (the page's packets are taken in order).
    bool Settle(MainPageServer& page, const std::string& settings, const std::string& mark) {
        const std::string chat = "<PKT><GBN>3000</GBN><MSG>" + mark + "</MSG></PKT>";
        page.Send(settings);
        page.Send(chat);
        return PumpUntil([&] { return page.HasReceived(chat); }, 30s);
    }
    // The control tool's lines of sounds played on the desktop.
    std::vector<std::string> Sounds() {
        const ToolRun run = RunTool({"sounds"});
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> sounds;
        for (const std::string& line : run.lines) {
            if (line.rfind("sound ", 0) == 0) sounds.push_back(line);
        }
        return sounds;
    }
    static bool HasRoom(const MainPageServer& page, const std::string& seq) {
        const auto rooms = page.Rooms();
        return std::find(rooms.begin(), rooms.end(), seq) != rooms.end();
    }
};

const char* const kPopup = "class=\"VAMOROBROWSER\"";

TEST_F(ProgramPopupsTest, AnAlertFromTheServiceIsAPopupWhoseMessageOpensTheRoom) {
    ChildProcess service(LUMENO_CHAT_SERVICE, {"--session-port", "0"});
    const std::optional<std::string> listening = service.ReadLine();
    ASSERT_TRUE(listening && listening->rfind("session-port ", 0) == 0);
    MainPageServer page(
        "setInterval(function() { fetch('/next').then(function(r) { return r.text(); })"
        ".then(function(t) { if (t) Vamoro.jsPacket(t); }); }, 100);");
    const fs::path program =
        Install("install", std::string("[ZINTRA]\nTIT=") + kTitle + "\nURL=" + page.Url() +
                               "\nSERVER=127.0.0.1\nPORT=" + listening->substr(13) +
                               "\nWEBPORT=" + std::to_string(page.Port()) + "\n");
    auto lumeno = Start(program);
    ASSERT_TRUE(PumpUntil(
        [&] {
            bool in = false;
            while (auto line = service.ReadLine(0ms)) in = in || line->rfind("login ", 0) == 0;
            return in;
        },
        30s))
        << "the session";

    // The alarm off: the record reaches the page, no popup comes.
    ASSERT_TRUE(Settle(page, "<PKT><GBN>9000</GBN><CMD>30</CMD><ALARM>OFF</ALARM></PKT>", "1"));
    service.Write(
        "alert {\"KIND\": \"sell\", \"ROOMNO\": 5, \"ROOMNM\": \"조용\", \"NMSG\": \"-\"}\n");
    ASSERT_TRUE(PumpUntil(
        [&] {
            return page.HasReceived(
                "<PKT><GBN>2005</GBN><KIND>sell</KIND><ROOMNO>5</ROOMNO><ROOMNM>조용</ROOMNM>"
                "<NMSG>-</NMSG></PKT>");
        },
        30s))
        << "the record as it came, no alarm defaults";
    EXPECT_TRUE(Lines({kPopup}).empty()) << "no popup while the alarm is off";
    EXPECT_EQ(Sounds(), std::vector<std::string>{}) << "nor a sound";

    // The alarm on, its sound off: a silent popup, which closes a second after its entry.
    ASSERT_TRUE(Settle(page,
                       "<PKT><GBN>9000</GBN><CMD>30</CMD><ALARM>ON</ALARM><SOUND>OFF</SOUND>"
                       "<CLOSESEC>1</CLOSESEC></PKT>",
                       "silent"));
    service.Write(
        "alert {\"KIND\": \"sell\", \"ROOMNO\": 6, \"ROOMNM\": \"무음\", \"NMSG\": \"-\"}\n");
    ASSERT_TRUE(WaitForLine({kPopup, "text=\"Vamoro\"", "alpha=255"})) << "the silent popup";
    EXPECT_EQ(Sounds(), std::vector<std::string>{}) << "no sound with SOUND off";
    ASSERT_TRUE(PumpUntil([&] { return Lines({kPopup}).empty(); }, 30s)) << "closed by itself";

    // The alarm on, popups kept until closed.
    ASSERT_TRUE(Settle(
        page, "<PKT><GBN>9000</GBN><CMD>30</CMD><ALARM>ON</ALARM><CLOSESEC>0</CLOSESEC></PKT>",
        "2"));
    service.Write(
        "alert {\"KIND\": \"buy\", \"ROOMNO\": 1234, \"ROOMNM\": \"급등주\", \"NMSG\": "
        "\"매수\"}\n");
    const std::optional<std::string> popup =
        WaitForLine({kPopup, "text=\"Vamoro\"", "topmost=1", "alpha=255"});
    ASSERT_TRUE(popup) << "a topmost popup, faded in";
    EXPECT_NE(popup->find("visible=1"), std::string::npos) << *popup;
    // Heard: the program's alert sound, from its resources, played without waiting.
    const std::vector<std::string> heard = Sounds();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "sound pid=" + std::to_string(lumeno->pid()) +
                            " name=\"#313\" flags=00040005 resource=1 found=1");
    EXPECT_TRUE(PumpUntil(
        [&] {
            return page.HasReceived(
                "<PKT><GBN>2005</GBN><KIND>buy</KIND><ROOMNO>1234</ROOMNO><ROOMNM>급등주</ROOMNM>"
                "<NMSG>매수</NMSG><CLOSESEC>0</CLOSESEC><SOUND>ON</SOUND></PKT>");
        },
        30s));

    // Its picture: the buy header, white below it.
    const std::string handle = popup->substr(0, popup->find(' '));
    const fs::path picture = TempFolder() / "popup.png";
    ASSERT_EQ(RunTool({"snapshot", picture.string(), handle}).status, 0);
    std::ifstream file(picture, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    fs::remove(picture);  // the test's own, not the program's
    const auto shown = lumeno::win32::DecodePng(png);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 220);
    EXPECT_EQ(lumeno::win32::ColorOf(shown->At(100, 1)), RGB(250, 225, 237));
    EXPECT_EQ(lumeno::win32::ColorOf(shown->At(100, 32)), RGB(255, 255, 255));

    // A click on its message: the room's window on the room's page; the popup stays.
    ASSERT_EQ(RunTool({"click", handle, "100", "80"}).status, 0);
    EXPECT_TRUE(PumpUntil([&] { return HasRoom(page, "1234"); }, 30s)) << "the room's page";
    EXPECT_TRUE(WaitForLine({"text=\"room 1234\"", "visible=1"})) << "its window";
    EXPECT_FALSE(Lines({handle + " ", kPopup}).empty()) << "the popup is still there";

    // A page's popup browser window, on its own address.
    page.Send("<PKT><GBN>9000</GBN><CMD>22</CMD><CLOSESEC>0</CLOSESEC><URL>http://127.0.0.1:" +
              std::to_string(page.Port()) + "/chat?seq=77</URL></PKT>");
    EXPECT_TRUE(PumpUntil([&] { return HasRoom(page, "77"); }, 30s));
    EXPECT_TRUE(WaitForLine({kPopup, "text=\"room 77\"", "rect=", "alpha=255"}));

    ASSERT_TRUE(PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s))
        << "nothing of the program is left: " << ProcessesOfThisTest();
    EXPECT_EQ(LeftOutside(), "");
}

}  // namespace
