// The engine's application object, made at the start of every process of the program (the
// program itself and the engine's sub-processes, all started from one executable).
//
// Program side: the command-line hook adds the engine switches, one of them read from
// "zintra.ini" in the executable's folder. Script side: once per render process, the
// "v8/Vamoro" extension gives every page the script object Vamoro (isPC, jsPacket), whose
// native function CMyV8Handler serves.
//
// Browser side: once the engine is up the app makes the one client handler every browser
// reports to, and CreateBrowser asks the engine for a child browser in a program window.
//
// Thread: the process's main thread (the engine calls its handlers there). Reference
// counted; the application object holds the program's one reference.
#pragma once

#include <string>

#include "browser/ClientHandler.h"
#include "cef/Cef.h"

class ClientApp : public CefApp,
                  public CefBrowserProcessHandler,
                  public CefRenderProcessHandler,
                  public CefRefCounted {
public:
    // The extension's source exactly as every page gets it (208 characters).
    static const char16_t* const kExtensionSource;

    ClientApp();
    ~ClientApp() override;

    // Asks the engine for a browser showing `url` as a child of `owner` covering (left,
    // top)–(right, bottom) of its client area, with the client handler of the app whose
    // engine runs and UTF-8 as the default encoding. Returns the engine's answer; false
    // before the engine is up. The browser is reported to the owner later
    // (UWM_BROWSER_CREATED).
    static bool CreateBrowser(HWND owner, const std::u16string& url, int left, int top, int right,
                              int bottom);

    // The client handler, from OnContextInitialized on.
    CefRefPtr<ClientHandler> Handler() const { return m_handler; }

    // CefApp methods:
    void OnBeforeCommandLineProcessing(const CefString& process_type,
                                       CefRefPtr<CefCommandLine> command_line) override;
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

    // CefBrowserProcessHandler methods:
    // Makes a new client handler, replacing (and releasing) any earlier one.
    void OnContextInitialized() override;

    // CefRenderProcessHandler methods:
    void OnWebKitInitialized() override;

private:
    // The app whose engine was started last; CreateBrowser's handler comes from it.
    static inline ClientApp* s_running = nullptr;

    CefRefPtr<ClientHandler> m_handler;
};
