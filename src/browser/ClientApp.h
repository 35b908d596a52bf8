// The engine's application object, made at the start of every process of the program (the
// program itself and the engine's sub-processes, all started from one executable).
//
// Program side: the command-line hook adds the engine switches, one of them read from
// "zintra.ini" in the executable's folder. Script side: once per render process, the
// "v8/Vamoro" extension gives every page the script object Vamoro (isPC, jsPacket), whose
// native function CMyV8Handler serves.
//
// Thread: the process's main thread (the engine calls its handlers there). Reference
// counted; the application object holds the program's one reference.
#pragma once

#include "cef/Cef.h"

class ClientApp : public CefApp,
                  public CefBrowserProcessHandler,
                  public CefRenderProcessHandler,
                  public CefRefCounted {
public:
    // The extension's source exactly as every page gets it (208 characters).
    static const char16_t* const kExtensionSource;

    // CefApp methods:
    void OnBeforeCommandLineProcessing(const CefString& process_type,
                                       CefRefPtr<CefCommandLine> command_line) override;
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

    // CefRenderProcessHandler methods:
    void OnWebKitInitialized() override;
};
