/*
 * Builds a running controller around a temporary folder and takes it down again. The environment
 * and the ini file are pointed at that folder first, then come the sockets, the engine and the
 * main frame. The extra chat windows come last, because they are asked for by packets sent through
 * `Execute` to the frame's window. A failed engine start or frame load returns early with
 * `controller_` null, which `Ready` reports.
 */
#include "controller/BenchProgram.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/PointerLoan.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::bench {

BenchApp::BenchApp(std::u16string configPath) : CWinApp(u"루메노넷") {
    m_configPath = std::move(configPath);
    SetRegistryKey(u"Lumeno");
}

BenchProgram::BenchProgram(std::shared_ptr<cef::EngineBackend> backend, int windows,
                           const std::string& pageUrl, std::uint16_t sessionPort) {
    char pattern[] = "/tmp/lumeno-controller-bench-XXXXXX";
    if (mkdtemp(pattern)) folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/session");
    std::filesystem::permissions(folder_ + "/session", std::filesystem::perms::owner_all);
    setenv("LUMENO_PREFIX", (folder_ + "/prefix").c_str(), 1);
    setenv("LUMENO_SESSION_DIR", (folder_ + "/session").c_str(), 1);
    setenv("HOME", folder_.c_str(), 1);
    setenv("TMPDIR", folder_.c_str(), 1);
    std::ofstream(folder_ + "/zintra.ini")
        << "[ZINTRA]\nURL=" << pageUrl << "\nSERVER=127.0.0.1\nPORT=" << sessionPort << "\n";
    if (backend) {
        cef::Engine::UseBackend(backend);
    } else {
        setenv(cef::Engine::kBackendVariable, "chromium", 1);
    }
    WSADATA sockets;
    socketsStarted_ = WSAStartup(MAKEWORD(1, 1), &sockets) == 0;
    app_ = std::make_unique<BenchApp>(win32::WindowsPathFromLinux(folder_ + "/zintra.ini"));
    CefSettings settings;
    settings.no_sandbox = true;
    settings.command_line_args_disabled = true;
    settings.cache_path = win32::WindowsPathFromLinux(folder_ + "/cache");
    running_ = cef_initialize(CefMainArgs(), settings, clientApp_, nullptr);
    if (!running_) return;
    frame_ = new CMainFrame;
    app_->m_pMainWnd = frame_;
    if (!frame_->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        frame_ = nullptr;
        return;
    }
    controller_ = frame_->GetSafeHwnd();
    frame_->GetMainChatWindow();
    // Starts at 1 because the main chat window is the first: `windows` of 10 sends nine packets.
    for (int i = 1; i < windows; ++i) {
        // The two letters keep the titles distinct: 1 gives `Ba`, 27 gives `Bb`.
        const std::u16string title = u"room " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                     std::u16string(1, char16_t(u'a' + i / 26));
        Execute(u"<PKT><GBN>9000</GBN><CMD>20</CMD><TP>3</TP><DLGTIT>" + title + u"</DLGTIT><URL>" +
                    std::u16string(pageUrl.begin(), pageUrl.end()) +
                    u"</URL><XX>10</XX><YY>10</YY><WW>200</WW><HH>150</HH></PKT>",
                0);
    }
}

// The controller's window goes while the engine still runs, and the app object outlives both. The
// flags skip the shutdown of whatever did not start.
BenchProgram::~BenchProgram() {
    if (controller_ != nullptr && IsWindow(controller_)) DestroyWindow(controller_);
    desktop.Reset();
    if (running_) cef_shutdown();
    clientApp_ = nullptr;
    app_.reset();
    if (socketsStarted_) WSACleanup();
    unsetenv(cef::Engine::kBackendVariable);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void BenchProgram::Execute(const std::u16string& text, LPARAM route) {
    PacketText packet(text);
    // `SendMessageW` returns only when the packet has been handled, so the loan and the packet on
    // this stack both outlast the pointer's use in the message.
    const PointerLoan loan(&packet);
    SendMessageW(controller_, UWM_PACKET, reinterpret_cast<WPARAM>(&packet), route);
}

}  // namespace lumeno::bench
