// The engine's process-wide state behind the cef_* entry points: which backend runs, the
// application object, the registered extensions. The entry points call these with the
// process's real command line; tests call them with their own.
//
// Thread: the process's main (UI) thread only.
#pragma once

#include <memory>

#include "cef/CefApp.h"
#include "cef/CefCommandLine.h"
#include "cef/CefRefPtr.h"
#include "cef/CefSettings.h"
#include "cef/CefString.h"
#include "cef/CefV8Handler.h"
#include "cef/EngineBackend.h"

namespace lumeno::cef {

class Engine {
public:
    // The environment variable naming the backend ("scripted" or "chromium") when no
    // backend was given with UseBackend; without it the engine is chromium.
    static constexpr const char* kBackendVariable = "LUMENO_CEF_BACKEND";

    // The backend the next Initialize uses (that attempt only, successful or not), instead
    // of the one the environment names. Tests give their scripted engine this way.
    static void UseBackend(std::shared_ptr<EngineBackend> backend);

    static int ExecuteProcess(const CefCommandLine& processLine, CefRefPtr<CefApp> app);
    static bool Initialize(const CefCommandLine& processLine, const CefSettings& settings,
                           CefRefPtr<CefApp> app);
    static void Shutdown();
    static bool RegisterExtension(const CefString& name, const CefString& code,
                                  CefRefPtr<CefV8Handler> handler);

    // The running backend; null when the engine is not running.
    static EngineBackend* Backend();

    // The desktop snapshot's way to a page's pixels: see EngineBackend::CapturePage. With
    // no engine running the answer is no picture, given later from the run loop.
    static void CapturePage(HWND window, PagePicture onPicture);

    // The command line this process was started with.
    static CefRefPtr<CefCommandLine> ProcessCommandLine();
};

}  // namespace lumeno::cef
