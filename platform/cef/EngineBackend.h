// What an engine backend implements: the scripted engine for tests, or Chromium. The
// entry points (cef_* functions and the engine's static creators) do the part that is
// the same for every backend — sub-process recognition, the application's hooks, the
// registered extensions — and hand the rest to the backend chosen at initialisation.
//
// Contract for every backend:
// - All calls come on the UI thread, between a successful Initialize and Shutdown.
// - Client handlers are called only from the backend's own work (its run-loop tasks and
//   DoMessageLoopWork), never from inside a call the program makes into the engine;
//   OnBeforeClose also from the browser window's destruction.
// - CreateBrowser returns at once; the browser's window (BrowserWindow, made from the
//   CefWindowInfo) exists by OnAfterCreated, which comes before every other call for that
//   browser; OnBeforeClose comes last. Closing: CloseBrowser → DoClose → unless the client
//   takes over, WM_CLOSE posted to the browser window's root window; the browser ends when
//   its window is destroyed, by that or by anything else.
// - A page's call of an extension's native function reaches the extension's handler with
//   a current V8 context naming the page's browser and frame; a process message sent to
//   PID_BROWSER reaches the client's OnProcessMessageReceived later, as a copy.
// - Work that falls due wakes the run loop (RunLoop::PostDelayedTask or a watched fd),
//   so a program that only calls DoMessageLoopWork after messages keeps nothing waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "cef/CefBrowserSettings.h"
#include "cef/CefClient.h"
#include "cef/CefCommandLine.h"
#include "cef/CefCompletionCallback.h"
#include "cef/CefCookieManager.h"
#include "cef/CefRefPtr.h"
#include "cef/CefSettings.h"
#include "cef/CefString.h"
#include "cef/CefV8Context.h"
#include "cef/CefWindowInfo.h"
#include "cef/V8Extension.h"
#include "win32/WinTypes.h"

namespace lumeno::cef {

// What the backend starts with. Every member stays valid until Shutdown; `extensions`
// may grow while the engine runs (registrations made later).
struct EngineStart {
    const CefSettings& settings;
    // The engine's command line after the application's hook.
    CefRefPtr<CefCommandLine> commandLine;
    const std::vector<V8Extension>& extensions;
};

// A page's picture: PNG bytes, or ok false when there is none.
using PagePicture = std::function<void(bool ok, const std::vector<std::uint8_t>& png)>;

class EngineBackend {
public:
    virtual ~EngineBackend() = default;

    // False when the engine cannot start; nothing of the backend then runs.
    virtual bool Initialize(const EngineStart& start) = 0;
    virtual void DoMessageLoopWork() = 0;
    virtual void QuitMessageLoop() = 0;
    // Drops every browser without calls to clients and releases every reference the
    // backend holds to the program's objects.
    virtual void Shutdown() = 0;

    virtual bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                               const CefString& url, const CefBrowserSettings& settings) = 0;
    virtual CefRefPtr<CefV8Context> CurrentV8Context() = 0;
    virtual CefRefPtr<CefCookieManager> GlobalCookieManager(
        CefRefPtr<CefCompletionCallback> callback) = 0;
    // The current picture of the page shown in `window` (a browser's window or its page's
    // view) at that window's size, for the desktop's snapshot. `onPicture` is called once,
    // later, from the backend's work; with ok false when the window shows no page or the
    // backend draws none.
    virtual void CapturePage(HWND window, PagePicture onPicture) = 0;
};

}  // namespace lumeno::cef
