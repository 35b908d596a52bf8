#include "cef/CefFunctions.h"

#include "cef/Engine.h"

using lumeno::cef::Engine;

void cef_enable_highdpi_support() {}

int cef_execute_process(const CefMainArgs&, CefRefPtr<CefApp> application, void*) {
    return Engine::ExecuteProcess(*Engine::ProcessCommandLine(), application);
}

bool cef_initialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> application,
                    void*) {
    return Engine::Initialize(*Engine::ProcessCommandLine(), settings, application);
}

void cef_do_message_loop_work() {
    if (auto* backend = Engine::Backend()) backend->DoMessageLoopWork();
}

void cef_quit_message_loop() {
    if (auto* backend = Engine::Backend()) backend->QuitMessageLoop();
}

void cef_shutdown() { Engine::Shutdown(); }

bool cef_register_extension(const CefString& extension_name, const CefString& javascript_code,
                            CefRefPtr<CefV8Handler> handler) {
    return Engine::RegisterExtension(extension_name, javascript_code, handler);
}
