// The browser engine as the application object runs it: the engine's application object
// (ClientApp), the sub-process entry, initialisation with the program's settings, one
// unit of engine work after each message, and the shutdown sequence.
//
// Thread: the UI thread. Start-up calls Enter, then Initialize; the message loop DoWork;
// shutdown Shutdown.
#pragma once

#include <string>

#include "browser/ClientApp.h"
#include "win32/Windows.h"

class EngineSession {
public:
    // Turns on the engine's high-DPI support, makes the ClientApp and runs the engine's
    // sub-process entry with the module `instance`. 0 or more: this process is an engine
    // sub-process that has done its work; −1: this is the program.
    int Enter(HINSTANCE instance);

    // Starts the engine on this thread: its cache in "<exeFolder>\cache", locale and
    // accepted languages "ko-KR,ko", the process's own switches not passed on, no
    // sandbox, pages in this process only when `singleProcess`. Certificates are checked.
    bool Initialize(HINSTANCE instance, const std::u16string& exeFolder, bool singleProcess);
    bool IsInitialized() const { return initialized_; }

    // One unit of the engine's work, while it is initialised.
    void DoWork();

    // While initialised: marks it stopped, asks the cookie store to flush, lets go of the
    // ClientApp, lets the engine work ten times with 100 ms pauses, and shuts it down.
    void Shutdown();

    CefRefPtr<ClientApp> Application() const { return app_; }

private:
    static constexpr int kShutdownRounds = 10;
    static constexpr DWORD kShutdownPauseMs = 100;

    CefRefPtr<ClientApp> app_;
    bool initialized_ = false;
};
