// Chat windows on a real headless chromium, with pages served on loopback: a page moving
// and resizing its window, a chat room whose page opens its side window that follows the
// room, queued packets reaching JSRecv in order and exactly, and pages of foreign origins
// (main frame, iframe, popup) whose packets are refused while the service's are obeyed.
//
// The controller is stood in for by this test: it records what reaches it and, for a
// page's CMD 20 from a chat window, opens and links the new chat window the way the
// controller's command does. Each case has its own session, prefix, HOME and profile,
// real-clock waits that are bounded, and leaves no process behind.
// The host's socket headers stand beside the Windows declarations here.
#define WIN32_LEAN_AND_MEAN
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChatWindowFixture.h"
#include "app/UserMessages.h"
#include "cef/Engine.h"
#include "cef/chromium/ChromiumProcess.h"
#include "cef/chromium/adapter/ChromiumBackend.h"
#include "packet/PacketText.h"
#include "platform/cef/chromium/ChromiumTestSupport.h"
#include "support/ProcFiles.h"
#include "win32/Windows.h"
#include "win32/base/Clock.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::testing {
namespace {

using cef::chromium::testing::PageServer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr win32::TimeMs kBoundMs = 15000;

// The stand-in controller: records everything, and opens side windows as CMD 20 does.
class StandInController : public RecordingController {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_PACKET && wParam != 0) {
            const PacketText& packet = *reinterpret_cast<PacketText*>(wParam);
            if (packet.GetNumber(u"GBN", 0) == 9000 && packet.GetNumber(u"CMD", 0) == 20) {
                OpenAttached(packet, reinterpret_cast<HWND>(lParam));
            }
        }
        return RecordingController::DefWindowProc(message, wParam, lParam);
    }

    std::vector<CMyBrowserFrame*> opened;

private:
    void OpenAttached(const PacketText& packet, HWND sender) {
        auto* frame = new CMyBrowserFrame;
        if (!frame->CreateFromPacket(packet)) return;
        frame->SetMenu(nullptr);
        frame->UpdateWindow();
        if (sender != nullptr && IsWindow(sender)) {
            frame->m_hOpener = sender;
            frame->m_bFollow = TRUE;
            if (auto* opener = dynamic_cast<CMyBrowserFrame*>(CWnd::FromHandlePermanent(sender))) {
                opener->m_hAttachedChild = *frame;
            }
        }
        frame->ShowWindow(SW_SHOW);
        opened.push_back(frame);
    }
};

// Processes whose parent is this test program.
std::vector<pid_t> ChildProcesses() {
    std::vector<pid_t> children;
    for (pid_t pid : procfs::ListProcesses()) {
        const auto stat = procfs::ReadProcStat(pid);
        if (stat && stat->parent == getpid() && stat->state != 'Z') children.push_back(pid);
    }
    return children;
}

// A page of the service: JSRecv echoes every packet it gets back to the program (GBN 4242,
// the packet in ECHO) unless the packet asks it to send one itself (SEND), and `onLoad`
// runs once the page has loaded.
std::string Page(const std::string& onLoad, const std::string& body = "") {
    return "<!DOCTYPE html><html><head><title></title><script>"
           "function JSRecv(s){var m=/<SEND>([\\s\\S]*)<\\/SEND>/.exec(s);"
           "if(m){Vamoro.jsPacket(m[1].replace(/\\[/g,'<').replace(/\\]/g,'>'),function(){});}"
           "else{Vamoro.jsPacket('<PKT><GBN>4242</GBN><ECHO>'+s+'</ECHO></PKT>',function(){});}}"
           "addEventListener('load',function(){" +
           onLoad + "});</script></head><body>" + body + "</body></html>";
}

std::string JsPacket(const std::string& packet) {
    return "Vamoro.jsPacket('" + packet + "',function(){});";
}

class ChatWindowChromiumTest : public ChatWindowFixture {
protected:
    void SetUp() override {
        if (cef::chromium::ChromiumProcess::FindExecutable("").empty()) {
            GTEST_SKIP() << "chromium is not installed";
        }
        KernelFixture::SetUp();
        win32::Clock::UseReal();
        cef::chromium::testing::UseTemporaryHome((temp() / "home").string());
        // Chromium's own temporary folders go with the case's folder.
        std::filesystem::create_directory(temp() / "tmp");
        setenv("TMPDIR", (temp() / "tmp").c_str(), 1);
        desktop.SetScreen(1920, 1080);
        desktop.SetTaskbar(win32::TaskbarEdge::Bottom, 40);
        winApp = std::make_unique<CWinApp>(u"루메노넷");
        winApp->SetRegistryKey(u"Lumeno");
        state = std::make_unique<TestProgramState>(WinTemp("zintra.ini"));
        ASSERT_TRUE(stand.CreateEx(0, AfxRegisterWndClass(0), u"LumenoNet", WS_POPUP, 0, 0, 100,
                                   100, nullptr, nullptr));
        winApp->m_pMainWnd = &stand;
        WriteBytes(temp() / "zintra.ini", "[ZINTRA]\r\nSERVER=127.0.0.1\r\nWEBPORT=" +
                                              std::to_string(service.Port()) + "\r\n");
        cef::Engine::UseBackend(std::make_shared<cef::chromium::ChromiumBackend>());
        app = new ClientApp;
        CefSettings settings;
        settings.no_sandbox = true;
        settings.command_line_args_disabled = true;
        settings.cache_path = WinTemp("cache");
        settings.locale = "ko-KR,ko";
        settings.accept_language_list = "ko-KR,ko";
        ASSERT_TRUE(cef_initialize(CefMainArgs(), settings, app, nullptr));
        running = true;
    }
    void TearDown() override {
        if (!running) return;
        cef_shutdown();
        app = nullptr;
        EXPECT_THAT(ChildProcesses(), IsEmpty());
        unsetenv("TMPDIR");
        desktop.Reset();
        winApp->m_pMainWnd = nullptr;
        state.reset();
        winApp.reset();
        KernelFixture::TearDown();
    }

    // As the program's loop: every message, then the engine's work, until `done`.
    bool RunUntil(const std::function<bool()>& done, win32::TimeMs boundMs = kBoundMs) {
        const win32::TimeMs end = win32::Clock::Now() + boundMs;
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
                cef_do_message_loop_work();
            }
            if (done()) return true;
            if (win32::Clock::Now() >= end) return false;
            cef::chromium::testing::WaitAWhile(10);
        }
    }
    void RunFor(win32::TimeMs ms) {
        RunUntil([] { return false; }, ms);
    }
    CMyBrowserFrame* OpenChat(const std::u16string& fields) {
        auto* frame = new CMyBrowserFrame;
        if (!frame->CreateFromPacket(PacketText(u"<PKT>" + fields + u"</PKT>"))) return nullptr;
        frame->SetMenu(nullptr);
        frame->ShowWindow(SW_SHOW);
        return frame;
    }
    bool Loaded(CMyBrowserFrame& frame) {
        return RunUntil([&] {
            CefRefPtr<CefBrowser> browser = frame.GetView().Browser();
            return browser && browser->HasDocument() && !browser->IsLoading();
        });
    }
    std::vector<std::u16string> Echoes() {
        std::vector<std::u16string> echoes;
        for (const auto& packet : stand.packets) {
            PacketText record(packet.text);
            if (record.GetNumber(u"GBN", 0) == 4242) echoes.push_back(packet.text);
        }
        return echoes;
    }
    static std::u16string Wide(const std::string& text) { return CefString(text).ToString16(); }

    PageServer service;
    PageServer foreign;
    StandInController stand;
    bool running = false;
};

TEST_F(ChatWindowChromiumTest, APageMovesAndResizesItsWindowWithCommand19) {
    service.Add("/move", Page(JsPacket("<PKT><GBN>9000</GBN><CMD>19</CMD><XX>50</XX><YY>60</YY>"
                                       "<WW>500</WW><HH>420</HH></PKT>")));
    CMyBrowserFrame* frame = OpenChat(u"<URL>move</URL><DLGTIT>move</DLGTIT>");
    ASSERT_TRUE(frame);
    const HWND window = *frame;
    ASSERT_TRUE(RunUntil([&] {
        return WindowRect(window) == (RECT{50, 60, 550, 480});
    })) << WindowRect(window).left
        << "," << WindowRect(window).top;
    // The page follows its window: the browser fills the view but a pixel on every side.
    CefRefPtr<CefBrowser> browser = frame->GetView().Browser();
    ASSERT_TRUE(browser);
    RECT page{};
    GetClientRect(browser->GetHost()->GetWindowHandle(), &page);
    RECT view{};
    frame->GetView().GetClientRect(&view);
    EXPECT_EQ(page.right, view.right - 2);
    EXPECT_EQ(page.bottom, view.bottom - 2);
}

TEST_F(ChatWindowChromiumTest, QueuedPacketsReachJSRecvInOrderAndExactly) {
    service.Add("/chat", Page(""));
    CMyBrowserFrame* frame = OpenChat(u"<URL>chat</URL>");
    ASSERT_TRUE(frame);
    const std::vector<std::u16string> texts = {
        u"<PKT><GBN>2005</GBN><MSG>삼성전자 \"급등\" 5% \\ 끝</MSG></PKT>",
        u"<PKT><GBN>3</GBN><MSG></script><script>alert(1)</script></MSG></PKT>",
        u"<PKT><MSG>줄\n바꿈\r\t탭 \u2028\u2029 '홑' `역` ${x} \U0001F600</MSG></PKT>",
        u"<PKT><MSG>\x01\x1f\x7f</MSG></PKT>",
    };
    // Queued before the browser exists and while the page loads.
    for (const auto& text : texts) frame->GetView().EnqueuePacket(new PacketText(text));
    ASSERT_TRUE(RunUntil([&] { return Echoes().size() == texts.size(); }));
    const auto echoes = Echoes();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::u16string expected =
            PacketText(u"<PKT><GBN>4242</GBN><ECHO>" + PacketText(texts[i]).GetText() +
                       u"</ECHO></PKT>")
                .GetText();
        EXPECT_EQ(echoes[i], expected) << i;
    }
}

TEST_F(ChatWindowChromiumTest, ARoomOpensItsSideWindowWhichFollowsTheRoom) {
    service.Add("/room", Page(JsPacket("<PKT><GBN>9000</GBN><CMD>20</CMD><TP>4</TP>"
                                       "<URL>side</URL></PKT>")));
    service.Add("/side", Page(""));
    CMyBrowserFrame* room = OpenChat(
        u"<TP>2</TP><URL>room</URL><DLGTIT>방 7</DLGTIT>"
        u"<XX>100</XX><YY>50</YY>");
    ASSERT_TRUE(room);
    ASSERT_TRUE(RunUntil([&] { return stand.opened.size() == 1; }));
    CMyBrowserFrame* side = stand.opened[0];
    std::u16string title;
    side->GetWindowText(title);
    EXPECT_EQ(title, u"방 7,s");
    EXPECT_EQ(side->GetKind(), CMyBrowserFrame::kSide);
    EXPECT_EQ(WindowRect(*side), (RECT{496, 50, 896, 650}));
    ASSERT_TRUE(Loaded(*side));
    EXPECT_EQ(side->GetView().Browser()->GetMainFrame()->GetURL().ToString16(),
              Wide(service.Url("/side")));

    // The room's page moves the room (asked through its queue); the side window follows.
    room->GetView().EnqueuePacket(
        new PacketText(u"<PKT><SEND>[PKT][GBN]9000[/GBN][CMD]19[/CMD][XX]300[/XX][YY]200[/YY][/"
                       u"PKT]</SEND></PKT>"));
    ASSERT_TRUE(RunUntil([&] {
        return WindowRect(*side) == (RECT{696, 200, 1096, 800});
    })) << WindowRect(*side).left
        << "," << WindowRect(*side).top;
    EXPECT_EQ(WindowRect(*room), (RECT{300, 200, 700, 800}));

    // Closing the room closes its side window.
    const HWND sideWindow = *side;
    room->SendMessage(WM_CLOSE);
    EXPECT_TRUE(RunUntil([&] { return !IsWindow(sideWindow); }));
}

TEST_F(ChatWindowChromiumTest, PagesOfOtherOriginsAreRefusedInTheMainFrameAnIframeAndAPopup) {
    const std::string foreignPackets =
        JsPacket(
            "<PKT><GBN>9000</GBN><CMD>19</CMD><XX>3</XX><YY>4</YY><WW>123</WW><HH>45</HH>"
            "</PKT>") +
        JsPacket("<PKT><GBN>7</GBN><FROM>foreign</FROM></PKT>") +
        JsPacket("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>foreign</MSG></PKT>");
    foreign.Add("/page", Page(foreignPackets));
    foreign.Add("/frame", Page(foreignPackets));
    foreign.Add("/popup", Page(foreignPackets));
    service.Add("/framed", Page(JsPacket("<PKT><GBN>9000</GBN><CMD>19</CMD><WW>333</WW></PKT>"),
                                "<iframe src='" + foreign.Url("/frame") + "'></iframe>"));
    service.Add("/opener",
                Page("window.open('" + foreign.Url("/popup") + "');" + "window.open('/popup');"));
    service.Add("/popup", Page(JsPacket("<PKT><GBN>9000</GBN><CMD>19</CMD><XX>11</XX><YY>22</YY>"
                                        "<WW>300</WW><HH>200</HH></PKT>") +
                               JsPacket("<PKT><GBN>7</GBN><FROM>service</FROM></PKT>")));

    CMyBrowserFrame* main =
        OpenChat(u"<URL>" + Wide(foreign.Url("/page")) + u"</URL><XX>100</XX><YY>100</YY>");
    CMyBrowserFrame* framed = OpenChat(u"<URL>framed</URL><XX>600</XX><YY>100</YY>");
    CMyBrowserFrame* opener = OpenChat(u"<URL>opener</URL><XX>1100</XX><YY>100</YY>");
    ASSERT_TRUE(main && framed && opener);
    // The service's own pages are obeyed: the framed page's resize, the service popup.
    ASSERT_TRUE(RunUntil([&] { return WindowRect(*framed).right == 933; }));
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& packet : stand.packets) {
            if (packet.text.find(u"service") != std::u16string::npos) return true;
        }
        return false;
    }));
    HWND servicePopup = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& info : desktop.Windows()) {
            if (info.rect.left == 11 && info.rect.top == 22) servicePopup = info.handle;
        }
        return servicePopup != nullptr;
    }));
    EXPECT_EQ(WindowRect(servicePopup), (RECT{11, 22, 311, 222}));
    // Let the foreign pages have their say well after they loaded.
    ASSERT_TRUE(Loaded(*main));
    RunFor(1500);
    EXPECT_EQ(WindowRect(*main), (RECT{100, 100, 500, 700}));
    EXPECT_EQ(WindowRect(*framed).left, 600);
    EXPECT_EQ(WindowRect(*opener).left, 1100);
    // No window took the foreign pages' place: the foreign popup is where it opened.
    for (const auto& info : desktop.Windows()) {
        EXPECT_FALSE(info.rect.left == 3 && info.rect.top == 4);
        EXPECT_FALSE(info.rect.right - info.rect.left == 123);
    }
    for (const auto& packet : stand.packets) {
        EXPECT_EQ(packet.text.find(u"foreign"), std::u16string::npos);
    }
}

}  // namespace
}  // namespace lumeno::testing
