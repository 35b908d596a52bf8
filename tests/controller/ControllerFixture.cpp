/*
 * Builds one controller per test case over surroundings of its own, and gives the cases helpers
 * that send it packets and read back what its chat pages were made to run. SetUp prepares the
 * environment, clock, sockets, network identity and browser engine but no controller; a case gets
 * one by calling Start, and the window helpers need that call first because they go through
 * `frame` and `controller`. The helpers advance the desktop's time themselves, so timers and page
 * loads have run before they return. TearDown takes the controller down before the engine and the
 * clock it runs on, then restores the environment.
 */
#include "ControllerFixture.h"

#include <stdlib.h>
#include <unistd.h>

#include "app/PointerLoan.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"
#include "win32/iphlpapi/NetworkAdapters.h"
#include "win32/kernel32/WinPath.h"
#include "windows/ChatPages.h"

namespace lumeno::controller::testing {

using cef::scripted::ScriptedBrowser;

TestApp::TestApp(std::u16string configPath) : CWinApp(u"루메노넷") {
    m_configPath = std::move(configPath);
    SetRegistryKey(u"Lumeno");
}

void ControllerFixture::SetUp() {
    KernelFixture::SetUp();
    // The auto-start entry is mirrored into the desktop's autostart folder: the case's own.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
        const char* value = getenv(name);
        // The value is copied into a string at once, because setenv below may invalidate the
        // pointer getenv returned. A variable that was not set is kept as nullopt, so TearDown can
        // tell it from one set to an empty text.
        saved_.emplace_back(name,
                            value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", (temp() / "home").c_str(), 1);
    // XDG_CONFIG_HOME takes precedence over HOME's .config folder, so with it left set the
    // autostart entry would land outside the case's own home.
    unsetenv("XDG_CONFIG_HOME");
    clock_.emplace();
    WSADATA sockets;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &sockets), 0);
    // The machine identity the session logs in with.
    lumeno::win32::iphlpapi::NetworkAdapters::Override(
        std::vector<lumeno::win32::iphlpapi::NetworkAdapter>{
            {"eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 2, true, {}}});
    cef::Engine::UseBackend(engine);
    clientApp = new ClientApp;
    ASSERT_TRUE(cef_initialize(CefMainArgs(), CefSettings(), clientApp, nullptr));
}

void ControllerFixture::TearDown() {
    // A case may have skipped Start or destroyed the controller itself, so both the null and the
    // stale handle are passed over.
    if (controller != nullptr && IsWindow(controller)) DestroyWindow(controller);
    desktop.Reset();
    // Work still queued by the destroyed windows runs here, while the engine and the application
    // object exist.
    desktop.RunUntilIdle();
    cef_shutdown();
    clientApp = nullptr;
    app.reset();
    lumeno::win32::iphlpapi::NetworkAdapters::Override(std::nullopt);
    WSACleanup();
    clock_.reset();
    for (const auto& [name, value] : saved_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    KernelFixture::TearDown();
}

std::string ControllerFixture::TraderExeFile() const {
    // With process 4242 and a temporary folder named "abc" this gives "q5v-4242-abc.exe", so test
    // programs running at the same time do not share a name.
    return "q5v-" + std::to_string(getpid()) + "-" + temp().filename().string() + ".exe";
}

// The case's text comes before the defaults, so that a value it gives is met first, and the added
// line break keeps [ZINTRA] on a line of its own even when `ini` does not end with one.
void ControllerFixture::Start(const std::string& ini) {
    // Ending trading programs must never reach a process the case did not start: unless
    // the case names one, the trading program's name is the case's own. Nor does the
    // session reach a service the case did not start: unless named, its port is one
    // nothing listens on.
    WriteBytes(temp() / "zintra.ini", ini + "\n[ZINTRA]\nEXEFILE=" + TraderExeFile() +
                                          "\nSERVER=127.0.0.1\nPORT=" +
                                          std::to_string(win32::testing::RefusingPort()) + "\n");
    app = std::make_unique<TestApp>(WinTemp("zintra.ini"));
    frame = new CMainFrame;
    app->m_pMainWnd = frame;
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    controller = frame->GetSafeHwnd();
    frame->ShowWindow(SW_HIDE);
}

std::u16string ControllerFixture::Dispatch(const std::u16string& text, LPARAM route) {
    PacketText packet(text);
    // The loan has to last through the send: the controller follows a packet's pointer only while
    // it is lent on the sending thread.
    const PointerLoan loan(&packet);
    EXPECT_EQ(SendMessageW(controller, UWM_PACKET, reinterpret_cast<WPARAM>(&packet), route), 0);
    return packet.GetText();
}

CMyBrowserFrame* ControllerFixture::MainChatWindow() {
    desktop.AdvanceBy(1000);
    CMyBrowserFrame* main = frame->GetMainChatWindow();
    desktop.AdvanceBy(100);
    return main;
}

CMyBrowserFrame* ControllerFixture::OpenChatWindow(const std::u16string& text, LPARAM route) {
    Dispatch(text, route);
    desktop.AdvanceBy(100);
    CMyBrowserFrame* found = nullptr;
    // A packet without DLGTIT yields an empty title, so the loop then looks for a window without
    // one.
    const std::u16string title = PacketText(text).GetValue(u"DLGTIT");
    for (const auto& entry : frame->ChatWindows()) {
        // Entries of destroyed windows may still be listed and are skipped; null is returned when
        // no title matches.
        if (IsWindow(entry.hWnd) && Title(entry.hWnd) == title) found = entry.window;
    }
    return found;
}

CefRefPtr<ScriptedBrowser> ControllerFixture::BrowserOf(const CWnd* window) const {
    for (const auto& browser : engine->Browsers()) {
        HWND shown = browser->GetWindowHandle();
        // IsChild accepts a descendant at any depth, so the browser's window need not be a direct
        // child of the chat window.
        if (shown != nullptr && IsChild(window->GetSafeHwnd(), shown)) {
            return browser;
        }
    }
    return nullptr;
}

std::vector<std::u16string> ControllerFixture::Scripts(const CWnd* window,
                                                       const std::u16string& prefix) const {
    std::vector<std::u16string> scripts;
    const auto browser = BrowserOf(window);
    if (!browser) return scripts;
    for (const auto& script : browser->ExecutedScripts()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; an empty prefix takes every script.
        if (script.code.rfind(prefix, 0) == 0) scripts.push_back(script.code);
    }
    return scripts;
}

std::vector<std::u16string> ControllerFixture::Delivered(const CWnd* window) const {
    return Scripts(window, u"JSRecv(");
}

std::u16string ControllerFixture::DeliveryOf(const std::u16string& text) {
    return DeliveryScript(PacketText(text));
}

std::u16string ControllerFixture::Title(HWND window) {
    WCHAR text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

RECT ControllerFixture::Rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

TraderWindow::TraderWindow(const char16_t* title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TraderWindow::Procedure;
    wc.lpszClassName = u"TestTraderWindow";
    // Registration succeeds for the first instance only; later ones fail because the class exists,
    // and the window is created from the existing class.
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
    // Messages sent during creation arrive before this pointer is set, which is why Procedure
    // checks `self` and falls back to the default handling.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TraderWindow::~TraderWindow() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

LRESULT TraderWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TraderWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == UWM_TRADER_COMMAND && self != nullptr) {
        self->commands_.push_back({wParam, lParam});
        return 0;
    }
    if (message == UWM_TRADER_HANDLE && self != nullptr) {
        self->requests_.push_back({wParam, lParam});
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace lumeno::controller::testing
