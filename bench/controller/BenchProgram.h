// The controller as the program makes it, for benchmarks: with `windows` chat windows (the
// main one and plain ones on `pageUrl`), in a folder, prefix and session of its own, on the
// engine given (null: Chromium), its session going to `sessionPort` on 127.0.0.1 (the
// sockets started as the application starts them).
//
// Thread: the UI thread; one at a time (it sets the process's environment).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ProgramState.h"
#include "browser/ClientApp.h"
#include "cef/Engine.h"
#include "controller/CMainFrame.h"
#include "win32/Windows.h"
#include "win32/win32u/DesktopControl.h"

namespace lumeno::bench {

class BenchApp : public CWinApp, public ProgramState {
public:
    explicit BenchApp(std::u16string configPath);
};

class BenchProgram {
public:
    BenchProgram(std::shared_ptr<cef::EngineBackend> backend, int windows,
                 const std::string& pageUrl, std::uint16_t sessionPort);
    ~BenchProgram();
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    bool Ready() const { return controller_ != nullptr; }
    std::size_t Windows() const { return frame_->ChatWindows().size(); }
    // Sends the controller UWM_PACKET with a record of `text` and `route`.
    void Execute(const std::u16string& text, LPARAM route);

    win32::DesktopControl desktop;

private:
    std::string folder_;
    std::unique_ptr<BenchApp> app_;
    CefRefPtr<ClientApp> clientApp_ = new ClientApp;
    bool socketsStarted_ = false;
    bool running_ = false;
    CMainFrame* frame_ = nullptr;
    HWND controller_ = nullptr;
};

}  // namespace lumeno::bench
