/*
 * Builds the surroundings of the browser tests, takes them down again, and records the messages
 * that reach the controller and the owner windows. SetUp prepares clock, desktop, application
 * object and controller window, and ends in Configure, which writes the configuration file and
 * starts the engine. A test then adds pages to the engine, opens owners and lets the desktop run,
 * after which the recorders hold what arrived. The running flag ties StartEngine to StopEngine, so
 * stopping twice does nothing.
 */
#include "BridgeFixture.h"

#include "app/PointerLoan.h"
#include "app/UserMessages.h"
#include "browser/PostedPackets.h"
#include "packet/PacketText.h"
#include "win32/Windows.h"
#include "win32/base/Clock.h"

namespace lumeno::testing {

using cef::scripted::PageAction;
using cef::scripted::ScriptedBrowser;
using cef::scripted::ScriptedPage;
using cef::scripted::ScriptValue;

LRESULT RecordingController::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only what the sender lends, as the controller itself takes it.
    if (message == UWM_PACKET && PointerLoan::Covers(wParam)) {
        // Copies the text out during the call, so no pointer to the sender's packet is kept.
        packets.push_back({reinterpret_cast<PacketText*>(wParam)->GetText(), lParam});
        return 0;
    }
    if (message == UWM_ADD_WINDOW) {
        added.push_back(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    if (message == UWM_REMOVE_WINDOW) {
        removed.push_back(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    // Counted and swallowed: the default handling would destroy the window that serves as main
    // window.
    if (message == WM_CLOSE) {
        ++closeRequests;
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

LRESULT RecordingOwner::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UWM_PACKET && wParam != 0) {
        // The packet belongs to this function from here on and is deleted at the end of the block;
        // a null result records nothing, but the message still counts as handled.
        const std::unique_ptr<PacketText> packet = PostedPackets::Take(wParam);
        if (packet) packets.push_back(packet->GetText());
        return 0;
    }
    if (message == UWM_BROWSER_CREATED) {
        browsersCreated.push_back(static_cast<int>(wParam));
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void BridgeFixture::SetUp() {
    KernelFixture::SetUp();
    clock.emplace(1000);
    desktop.SetScreen(1920, 1080);
    desktop.SetTaskbar(win32::TaskbarEdge::Bottom, 40);
    winApp = std::make_unique<CWinApp>(u"루메노넷");
    winApp->SetRegistryKey(u"Lumeno");
    state = std::make_unique<TestProgramState>(WinTemp("zintra.ini"));
    // A failure leaves SetUp before the engine starts; StopEngine in TearDown then returns at
    // once.
    ASSERT_TRUE(controller.CreateEx(0, AfxRegisterWndClass(0), u"LumenoNet", WS_POPUP, 0, 0, 100,
                                    100, nullptr, nullptr));
    winApp->m_pMainWnd = &controller;
    Configure({});
}

void BridgeFixture::TearDown() {
    // The engine stops first, while the owner windows and the virtual clock still exist.
    StopEngine();
    owners.clear();
    desktop.Reset();
    desktop.RunUntilIdle();
    winApp->m_pMainWnd = nullptr;
    state.reset();
    winApp.reset();
    clock.reset();
    KernelFixture::TearDown();
}

// Starts a new engine object, so pages added before the call are gone: configure first, then add
// pages.
void BridgeFixture::Configure(const std::vector<std::string>& lines) {
    std::string text = "[ZINTRA]\r\nSERVER=127.0.0.1\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    WriteBytes(temp() / "zintra.ini", text);
    StopEngine();
    StartEngine();
}

void BridgeFixture::StartEngine() {
    engine = std::make_shared<cef::scripted::ScriptedEngine>();
    cef::Engine::UseBackend(engine);
    app = new ClientApp;
    CefSettings settings;
    settings.command_line_args_disabled = true;
    ASSERT_TRUE(cef_initialize(CefMainArgs(), settings, app, nullptr));
    engineRunning_ = true;
}

void BridgeFixture::StopEngine() {
    if (!engineRunning_) return;
    engineRunning_ = false;
    cef_shutdown();
    app = nullptr;
}

ScriptedPage BridgeFixture::Sending(std::vector<std::u16string> packets) {
    ScriptedPage page;
    for (std::u16string& text : packets) {
        page.onLoad.push_back(PageAction::CallNative(
            u"jsPacket", {ScriptValue::String(std::move(text)), ScriptValue::Function()}));
    }
    return page;
}

RecordingOwner& BridgeFixture::OpenOwnedBrowser(const std::u16string& url) {
    auto owner = std::make_unique<RecordingOwner>();
    // EXPECT and not ASSERT, because ASSERT can only leave a function that returns void.
    EXPECT_TRUE(owner->CreateEx(0, AfxRegisterWndClass(0), u"owner", WS_POPUP | WS_VISIBLE, 100,
                                100, 400, 300, nullptr, nullptr));
    EXPECT_TRUE(ClientApp::CreateBrowser(owner->GetSafeHwnd(), url, 0, 0, 400, 300));
    owners.push_back(std::move(owner));
    // The vector holds pointers, so references handed out earlier stay valid when it grows.
    return *owners.back();
}

CefRefPtr<ScriptedBrowser> BridgeFixture::BrowserIn(HWND window) const {
    for (const auto& browser : engine->Browsers()) {
        HWND own = browser->GetHost()->GetWindowHandle();
        // The first test finds popups, which are their own top-level window, the second finds
        // child browsers by their owner.
        if (own == window || GetParent(own) == window) return browser;
    }
    return nullptr;
}

}  // namespace lumeno::testing
