// The engine's entry points. The interface's static calls (CefBrowserHost::CreateBrowser,
// CefCookieManager::GetGlobalManager, CefV8Context::GetCurrentContext) are entry points
// too and are defined with these, over the running backend (Engine), so that the
// interface's headers stay declarations that backends implement.
//
// Thread: the process's main (UI) thread, which also does all of the engine's
// program-side work.
#pragma once

#include "cef/CefApp.h"
#include "cef/CefMainArgs.h"
#include "cef/CefRefPtr.h"
#include "cef/CefSettings.h"
#include "cef/CefString.h"
#include "cef/CefV8Handler.h"

// Makes the process aware of the screen's scale; first call of the program. The
// emulated desktop is unscaled, so there is nothing to change.
void cef_enable_highdpi_support();

// Runs an engine sub-process: when this process was started by the engine (its command
// line has "--type=<kind>"), the application's command-line hook and, for a renderer,
// its render-process handler run here, and the result (0 or more) is the exit code the
// process must end with. In the program itself the result is -1 and nothing runs.
int cef_execute_process(const CefMainArgs& args, CefRefPtr<CefApp> application,
                        void* windows_sandbox_info);

// Starts the engine in the program: the application's command-line hook, the render
// side's OnWebKitInitialized, the backend, then OnContextInitialized. False when the
// engine is running already or cannot start.
bool cef_initialize(const CefMainArgs& args, const CefSettings& settings,
                    CefRefPtr<CefApp> application, void* windows_sandbox_info);

// Does the engine's work that is due, without waiting. The engine also wakes the run loop
// when work falls due, so calling this after every message keeps nothing waiting.
void cef_do_message_loop_work();

// Ends the engine's own message loop; the program runs its own loop instead, so this
// changes nothing in how the program runs.
void cef_quit_message_loop();

// Stops the engine and drops every browser still open, without calls to their clients.
// Afterwards cef_initialize may start it again.
void cef_shutdown();

// Adds a script extension to every document of every frame, before the page's own
// scripts; its "native function NAME();" declarations call `handler`. Only on the script
// side: during OnWebKitInitialized or while the engine runs. False for an empty or a
// repeated name.
bool cef_register_extension(const CefString& extension_name, const CefString& javascript_code,
                            CefRefPtr<CefV8Handler> handler);
