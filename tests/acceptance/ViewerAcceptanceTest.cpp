// The product's acceptance, as a person meets it: the chat service, Lumeno on Chromium from
// an installation folder and the desktop viewer, all started as the main-job command starts
// them, and a person's browser (headless chromium) on the viewer's address. Through the
// viewer's picture and input alone the person sees the tray icon and the main chat page,
// opens the tray's menu with the member's accounts (whose trading programs run), opens a
// room and chats in it (the message reaches the room's page and a second member of the
// service), and sees an alert pop up and opens its room with a click. Without the token the
// viewer gives nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "PersonsBrowser.h"
#include "app/ProgramFixture.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"
#include "support/ProgramFiles.h"
#include "win32/Windows.h"
#include "win32/control/DesktopView.h"
#include "win32/win32u/DesktopComposer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumeno::acceptance::PersonsBrowser;
using lumeno::win32::testing::ChildProcess;
using lumeno::win32::testing::TcpClient;
using Json = PersonsBrowser::Json;

// Looks at the viewer page's picture: draws it on a canvas once per look() and reads its
// pixels (the picture is in desktop pixels).
constexpr const char* kLooking = R"(
window.look = function () {
    var img = document.getElementById('screen');
    if (!img.naturalWidth) return false;
    var canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    var g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    window.seen = g.getImageData(0, 0, canvas.width, canvas.height);
    return true;
};
window.pixel = function (x, y) {
    var i = (y * seen.width + x) * 4;
    return [seen.data[i], seen.data[i + 1], seen.data[i + 2]];
};
// The first pixel, row by row, of the rectangle whose colour passes the test.
window.first = function (l, t, r, b, test) {
    for (var y = t; y < b; ++y)
        for (var x = l; x < r; ++x)
            if (test(pixel(x, y))) return [x, y];
    return null;
};
window.count = function (l, t, r, b, test) {
    var n = 0;
    for (var y = t; y < b; ++y)
        for (var x = l; x < r; ++x)
            if (test(pixel(x, y))) ++n;
    return n;
};
true;
)";

// The page's brand colour, the header of every page of the service.
const std::vector<int> kBrand = {230, 81, 0};
constexpr const char* kLinkBlue = "function (p) { return p[2] > 150 && p[0] < 90 && p[1] < 140; }";
constexpr const char* kDark = "function (p) { return p[0] < 90 && p[1] < 90 && p[2] < 90; }";

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class ViewerAcceptanceTest : public lumeno::app::testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        if (!UseChromium()) GTEST_SKIP() << "chromium is not installed";
    }

    // The page window of the visible top-level window titled `title`, from the tool's list.
    std::optional<Rect> PageOf(const std::string& title) {
        bool inside = false;
        const std::regex rect(R"( rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) )");
        for (const std::string& line : RunTool({"list"}).lines) {
            if (line.find(" parent=0 ") != std::string::npos) {
                inside = line.find("text=\"" + title + "\"") != std::string::npos &&
                         line.find(" visible=1 ") != std::string::npos;
            } else if (inside && line.find("class=\"CefPageWindow\"") != std::string::npos) {
                std::smatch m;
                if (!std::regex_search(line, m, rect)) return std::nullopt;
                return Rect{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
            }
        }
        return std::nullopt;
    }
    std::string ListText() {
        std::string text;
        for (const std::string& line : RunTool({"list"}).lines) text += line + "\n";
        return text;
    }
    bool Listed(const std::vector<std::string>& parts) { return !ListedLines(parts).empty(); }

    // The browser's look at the picture, with `expression` evaluated after it.
    std::optional<Json> Look(PersonsBrowser& browser, const std::string& expression) {
        const std::optional<Json> looked = browser.Evaluate("look() && (" + expression + ")");
        if (!looked || looked->is_boolean()) return std::nullopt;
        return looked;
    }
    std::string Pixel(int x, int y) {
        return "pixel(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
    // A click on the picture at a desktop point, as the person's mouse does it.
    bool ClickAt(PersonsBrowser& browser, int x, int y, const std::string& button = "left") {
        const std::optional<Json> top =
            browser.Evaluate("document.getElementById('screen').getBoundingClientRect().top");
        return top && browser.Click(x, y + top->get<double>(), button);
    }
};

TEST_F(ViewerAcceptanceTest, APersonUsesLumenoThroughTheViewer) {
    ChildProcess service(LUMENO_CHAT_SERVICE, {"--session-port", "0", "--web-port", "0"});
    std::string sessionPort, webPort;
    for (auto line = service.ReadLine(); line && webPort.empty(); line = service.ReadLine()) {
        if (line->rfind("session-port ", 0) == 0) sessionPort = line->substr(13);
        if (line->rfind("web-port ", 0) == 0) webPort = line->substr(9);
    }
    ASSERT_FALSE(webPort.empty());
    // The installation signs the demo member in as its main page opens. Its trading program
    // has a name no other process has, since ending trading programs goes by that name.
    const std::string trader =
        "q5v-" + std::to_string(getpid()) + "-" + temp().filename().string() + ".exe";
    const fs::path program = Install(
        "install", "[ZINTRA]\nSERVER=127.0.0.1\nPORT=" + sessionPort + "\nWEBPORT=" + webPort +
                       "\nURL=http://127.0.0.1:" + webPort +
                       "/tt?signin=demo\nWW=340\nHH=640\nEXEDIR=q5v\nEXEFILE=" + trader + "\n");
    testing_files::PlaceProgram(LUMENO_TRADER, program.parent_path() / "q5v" / trader);
    auto lumeno = Start(program);
    ChildProcess viewer(LUMENO_DESKTOP_TOOL, {"view"});
    const std::optional<std::string> address = viewer.ReadLine(10s);
    ASSERT_TRUE(address && address->rfind("http://127.0.0.1:", 0) == 0) << address.value_or("");

    auto person = std::make_unique<PersonsBrowser>();
    PersonsBrowser& browser = *person;
    std::string error;
    ASSERT_TRUE(browser.Open(*address, 1920, 1200, error)) << error;
    ASSERT_TRUE(PumpUntil([&] { return browser.Evaluate(kLooking) == Json(true); }, 30s));

    // The main chat window with its page's heading, and the tray icon in the taskbar.
    std::optional<Rect> main;
    ASSERT_TRUE(PumpUntil([&] { return (main = PageOf("루메노넷")).has_value(); }, 60s));
    const RECT taskbar{0, 1040, 1920, 1080};
    const RECT icon =
        lumeno::win32::TrayIconCells(taskbar, lumeno::win32::TaskbarEdge::Bottom, 1)[0];
    const int iconX = (icon.left + icon.right) / 2, iconY = (icon.top + icon.bottom) / 2;
    EXPECT_TRUE(PumpUntil(
        [&] { return Look(browser, Pixel(main->left + 150, main->top + 4)) == Json(kBrand); }, 60s))
        << "the main chat page's heading";
    const auto iconColours =
        Look(browser, "[" + Pixel(iconX, iconY) + ", " + Pixel(960, 1060) + "]");
    ASSERT_TRUE(iconColours);
    EXPECT_NE((*iconColours)[0], (*iconColours)[1]) << "the tray icon stands out of the taskbar";

    // The sign-in's member data gives the tray's menu the member's two accounts.
    ASSERT_TRUE(PumpUntil(
        [&] {
            while (auto line = service.ReadLine(0ms)) {
                if (*line == "ignored 1 1") return true;
            }
            return false;
        },
        60s))
        << "member data through the session";
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (!ClickAt(browser, iconX, iconY, "right")) return false;
            const bool listed = PumpUntil(
                [&] {
                    return Listed({"menu pid=", "\"나래증권 (1)\"", "\"바른증권 (2)\""});
                },
                3s);
            if (!listed) ClickAt(browser, 100, 100);
            return listed;
        },
        30s))
        << ListText();
    // Choosing the first account (as drawn in the picture) selects it and checks the
    // trading programs: each account has its own running, one window each.
    const lumeno::win32::DesktopView desktop =
        lumeno::win32::DesktopView::Gather(SocketsFolder(), 1s);
    std::optional<POINT> account;
    for (const lumeno::win32::ProcessView& process : desktop.processes()) {
        if (process.menus.empty()) continue;
        for (const auto& item :
             lumeno::win32::MenuPlacesOf(process.menus.back(), 1920, 1080).items) {
            if (item.id == 1011)
                account = POINT{(item.rect.left + item.rect.right) / 2,
                                (item.rect.top + item.rect.bottom) / 2};
        }
    }
    ASSERT_TRUE(account) << ListText();
    ASSERT_TRUE(ClickAt(browser, account->x, account->y));
    for (const char* title : {"text=\"Q5V TRADER(1.1)\"", "text=\"Q5V TRADER(5.2)\""}) {
        EXPECT_TRUE(PumpUntil([&] { return Listed({title}); }, 30s)) << title << "\n" << ListText();
    }
    EXPECT_TRUE(PumpUntil([&] { return Listed({"no open menus"}); }, 10s));

    // A click on the first room of the list opens the room's window.
    std::optional<Json> link;
    ASSERT_TRUE(PumpUntil(
        [&] {
            link = Look(browser, "first(" + std::to_string(main->left) + "," +
                                     std::to_string(main->top + 44) + "," +
                                     std::to_string(main->right) + "," +
                                     std::to_string(main->bottom) + "," + kLinkBlue + ")");
            return link && link->is_array();
        },
        30s));
    ASSERT_TRUE(ClickAt(browser, (*link)[0].get<int>() + 2, (*link)[1].get<int>() + 2));
    std::optional<Rect> room;
    ASSERT_TRUE(PumpUntil([&] { return (room = PageOf("데모 종목방")).has_value(); }, 30s));
    ASSERT_TRUE(PumpUntil(
        [&] { return Look(browser, Pixel(room->left + 150, room->top + 4)) == Json(kBrand); }, 60s))
        << "the room's page";

    // A second member of the service, and the room's words before the person types.
    TcpClient member(static_cast<std::uint16_t>(std::stoi(sessionPort)));
    ASSERT_TRUE(
        member.Send(std::string("<PKT><GBN>17</GBN><GUID>00.00.00.00.00.02</GUID>"
                                "<MEDIA>PC</MEDIA></PKT>\0\0",
                                70)));
    const std::string roomArea = std::to_string(room->left) + "," + std::to_string(room->top + 44) +
                                 "," + std::to_string(room->right) + "," +
                                 std::to_string(room->bottom);
    const auto receivedByMember = [&](const std::string& message) {
        const std::string expected =
            "<PKT><GBN>3000</GBN><ROOMNO>1</ROOMNO><NICK>데모회원</NICK><MSG>" + message +
            "</MSG></PKT>" + '\0';
        std::string received;
        PumpUntil(
            [&] {
                received += member.Receive(expected.size() - received.size(), 100ms);
                return received.size() >= expected.size();
            },
            30s);
        return received == expected;
    };

    // The newly opened room has the keyboard: typed without a click, the words reach its
    // message input.
    ASSERT_TRUE(browser.Type("바로 입력"));
    ASSERT_TRUE(browser.PressEnter());
    EXPECT_TRUE(receivedByMember("바로 입력")) << "typed into the room without a click";
    std::optional<Json> darkBefore;
    int darkSeen = -1;
    // The page shows its own message; counted once the picture stands still.
    ASSERT_TRUE(PumpUntil(
        [&] {
            darkBefore = Look(browser, "count(" + roomArea + "," + kDark + ")");
            const bool still = darkBefore && darkBefore->get<int>() == darkSeen;
            darkSeen = darkBefore ? darkBefore->get<int>() : -1;
            return still;
        },
        30s));

    ASSERT_TRUE(ClickAt(browser, room->left + 100, room->bottom - 40));
    ASSERT_TRUE(browser.Type("안녕하세요 루메노"));
    ASSERT_TRUE(browser.PressEnter());
    EXPECT_TRUE(receivedByMember("안녕하세요 루메노"))
        << "the message, whole, at the second member";
    EXPECT_TRUE(PumpUntil(
        [&] {
            const std::optional<Json> dark = Look(browser, "count(" + roomArea + "," + kDark + ")");
            return dark && dark->get<int>() > darkBefore->get<int>() + 50;
        },
        30s))
        << "the message in the room's page";

    // An alert raised through the service's HTTP call pops up in the picture, in its kind's
    // colours; a click on its message opens its room.
    TcpClient web(static_cast<std::uint16_t>(std::stoi(webPort)));
    const std::string alert =
        R"({"KIND": "buy", "ROOMNO": 2, "ROOMNM": "급등주 토론방", "NMSG": "매수 신호"})";
    ASSERT_TRUE(
        web.Send("POST /alert HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                 "Content-Type: application/json\r\nContent-Length: " +
                 std::to_string(alert.size()) + "\r\n\r\n" + alert));
    EXPECT_EQ(web.Receive(12), "HTTP/1.1 202");
    std::optional<Rect> popup;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const std::string& line : RunTool({"list"}).lines) {
                std::smatch m;
                if (line.find("class=\"VAMOROBROWSER\" text=\"Vamoro\"") == std::string::npos ||
                    line.find(" visible=1 ") == std::string::npos ||
                    !std::regex_search(line, m, std::regex(R"( rect=(\d+),(\d+),(\d+),(\d+) )")))
                    continue;
                popup = Rect{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
                return true;
            }
            return false;
        },
        30s))
        << ListText();
    EXPECT_TRUE(PumpUntil(
        [&] {
            return Look(browser, Pixel(popup->left + 110, popup->top + 5)) == Json({250, 225, 237});
        },
        30s))
        << "the buy alert's header";
    ASSERT_TRUE(ClickAt(browser, (popup->left + popup->right) / 2, popup->top + 90));
    EXPECT_TRUE(PumpUntil([&] { return PageOf("급등주 토론방").has_value(); }, 30s)) << ListText();

    // Everything ends and nothing is left.
    person.reset();
    kill(viewer.pid(), SIGTERM);
    const std::optional<int> viewerEnd = viewer.Wait(10s);
    EXPECT_TRUE(viewerEnd && WIFEXITED(*viewerEnd) && WEXITSTATUS(*viewerEnd) == 0);
    ASSERT_TRUE(PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    service.CloseInput();
    EXPECT_TRUE(service.Wait(10s));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s))
        << ProcessesOfThisTest();
}

TEST_F(ViewerAcceptanceTest, WithoutItsTokenTheViewerGivesNothing) {
    ChildProcess viewer(LUMENO_DESKTOP_TOOL, {"view"});
    const std::optional<std::string> address = viewer.ReadLine(10s);
    ASSERT_TRUE(address && address->find("?token=") != std::string::npos);
    const std::string base = address->substr(0, address->find("?token="));
    PersonsBrowser browser;
    std::string error;
    ASSERT_TRUE(browser.Open(base + "?token=0123456789abcdef0123456789abcdef", 800, 600, error))
        << error;
    std::optional<Json> shown;
    ASSERT_TRUE(PumpUntil(
        [&] {
            shown = browser.Evaluate(
                "document.readyState === 'complete' ? document.body.innerText : null");
            return shown && shown->is_string();
        },
        30s));
    EXPECT_EQ(shown->get<std::string>(), "forbidden\n");
    const std::optional<Json> statuses = browser.Evaluate(
        "Promise.all(['picture.png', 'changes?after=0', 'viewer.js'].map(function (path) {"
        " return fetch('/' + path).then(function (r) { return r.status; }); }))");
    EXPECT_EQ(statuses, Json({403, 403, 403}));
    kill(viewer.pid(), SIGTERM);
    const std::optional<int> end = viewer.Wait(10s);
    EXPECT_TRUE(end && WIFEXITED(*end) && WEXITSTATUS(*end) == 0);
}

}  // namespace
