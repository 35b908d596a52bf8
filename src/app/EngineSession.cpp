/*
 * Wraps the engine's life from sub-process entry to shutdown, with one flag gating both the
 * per-message work and the shutdown sequence.
 */
#include "app/EngineSession.h"

int EngineSession::Enter(HINSTANCE instance) {
    cef_enable_highdpi_support();
    // Kept as a member because Initialize passes the same object to the engine.
    app_ = new ClientApp;
    return cef_execute_process(CefMainArgs(instance), app_, nullptr);
}

bool EngineSession::Initialize(HINSTANCE instance, const std::u16string& exeFolder,
                               bool singleProcess) {
    CefSettings settings;
    settings.cache_path = exeFolder + u"\\cache";
    settings.locale = "ko-KR,ko";
    settings.accept_language_list = "ko-KR,ko";
    settings.multi_threaded_message_loop = false;
    settings.command_line_args_disabled = true;
    settings.no_sandbox = true;
    settings.single_process = singleProcess;
    initialized_ = cef_initialize(CefMainArgs(instance), settings, app_, nullptr);
    return initialized_;
}

void EngineSession::DoWork() {
    if (initialized_) cef_do_message_loop_work();
}

void EngineSession::Shutdown() {
    if (!initialized_) return;
    // Cleared first, so a repeated Shutdown or a later DoWork does nothing.
    initialized_ = false;
    if (CefRefPtr<CefCookieManager> cookies = CefCookieManager::GetGlobalManager(nullptr)) {
        cookies->FlushStore(nullptr);
    }
    app_ = nullptr;
    // The flush finishes asynchronously, so the engine needs these rounds before it is shut down.
    for (int round = 0; round < kShutdownRounds; ++round) {
        cef_do_message_loop_work();
        Sleep(kShutdownPauseMs);
    }
    cef_shutdown();
}
