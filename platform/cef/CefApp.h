// The application object the engine is started with, in every process of the program.
//
// Thread: the process's main thread.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefBrowserProcessHandler.h"
#include "cef/CefCommandLine.h"
#include "cef/CefRefPtr.h"
#include "cef/CefRenderProcessHandler.h"
#include "cef/CefString.h"

class CefApp : public virtual CefBase {
public:
    // Before the engine reads its command line, in every process: `process_type` is the
    // sub-process's type ("renderer", "gpu-process" ...) or empty in the program itself.
    // Switches appended here configure the engine.
    virtual void OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                               CefRefPtr<CefCommandLine> /*command_line*/) {}
    virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};
