/*
 * Runs the engine's life cycle over one process-wide State. Initialize picks a backend, lets the
 * application adjust the command line and register extensions, starts the backend and only then
 * records it as running; Shutdown takes this back. ExecuteProcess serves sub-process command lines
 * without a backend. Calls from elsewhere reach the engine through Backend, which is null outside
 * a successful Initialize and Shutdown.
 */
#include "cef/Engine.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "cef/EngineBackends.h"
#include "win32/base/RunLoop.h"
#include "win32/kernel32/CommandLine.h"

namespace lumeno::cef {
namespace {

// The program's engine; tests choose the scripted one.
constexpr const char* kDefaultBackend = "chromium";

// `chosen` waits for the next Initialize, while `running` is set only once a backend has started.
// The backend is handed references to `settings` and `extensions`, so both must stay in place
// while it runs.
struct State {
    std::shared_ptr<EngineBackend> chosen;
    std::shared_ptr<EngineBackend> running;
    CefRefPtr<CefApp> app;
    CefSettings settings;
    std::vector<V8Extension> extensions;
    // Extensions may be registered: in a renderer sub-process, or while the engine runs.
    bool scriptSide = false;
};

State& TheState() {
    // Never destroyed: a backend still running at exit must not outlive the window layer
    // it uses during static destruction.
    static State& state = *new State;
    return state;
}

std::shared_ptr<EngineBackend> ChooseBackend() {
    State& state = TheState();
    // Moving the pointer out leaves `chosen` empty, so a given backend serves one attempt only.
    if (state.chosen) return std::move(state.chosen);
    const char* named = std::getenv(Engine::kBackendVariable);
    // An unset and an empty variable both mean the default. An unknown name gives null, which
    // makes Initialize fail.
    return MakeEngineBackend(named && *named ? named : kDefaultBackend);
}

// A new command line with the switches of `from`.
CefRefPtr<CefCommandLine> CopySwitches(const CefCommandLine& from) {
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    CefCommandLine::SwitchMap switches;
    from.GetSwitches(switches);
    for (const auto& [name, value] : switches) line->AppendSwitchWithValue(name, value);
    return line;
}

void RunWebKitInitialized(const CefRefPtr<CefApp>& app) {
    if (!app) return;
    if (CefRefPtr<CefRenderProcessHandler> handler = app->GetRenderProcessHandler()) {
        handler->OnWebKitInitialized();
    }
}

}  // namespace

void Engine::UseBackend(std::shared_ptr<EngineBackend> backend) {
    TheState().chosen = std::move(backend);
}

int Engine::ExecuteProcess(const CefCommandLine& processLine, CefRefPtr<CefApp> app) {
    const CefString type = processLine.GetSwitchValue("type");
    // No "type" switch means this is the main program: -1 tells the caller to carry on starting
    // up, while 0 means the sub-process has done its work.
    if (type.empty()) return -1;
    if (app) app->OnBeforeCommandLineProcessing(type, CopySwitches(processLine));
    if (type == "renderer") {
        State& state = TheState();
        // RegisterExtension refuses everything unless this is set, so it must come before the
        // hook.
        state.scriptSide = true;
        RunWebKitInitialized(app);
        // The sub-process ends here; what it registered goes with it.
        state.scriptSide = false;
        state.extensions.clear();
    }
    return 0;
}

bool Engine::Initialize(const CefCommandLine& processLine, const CefSettings& settings,
                        CefRefPtr<CefApp> app) {
    State& state = TheState();
    // Checked before ChooseBackend, so a refused second call does not use up a chosen backend.
    if (state.running) return false;
    std::shared_ptr<EngineBackend> backend = ChooseBackend();
    if (!backend || settings.multi_threaded_message_loop) return false;

    CefRefPtr<CefCommandLine> line = settings.command_line_args_disabled
                                         ? CefCommandLine::CreateCommandLine()
                                         : CopySwitches(processLine);
    // The empty process type stands for the main process. The hook changes `line`, never the
    // caller's processLine.
    if (app) app->OnBeforeCommandLineProcessing(CefString(), line);

    // The backend refers to this copy, so the caller's settings need not outlive the call.
    state.settings = settings;
    state.app = app;
    state.scriptSide = true;
    // Runs before the backend starts, so that extensions registered in the hook are already in the
    // list it receives.
    RunWebKitInitialized(app);
    if (!backend->Initialize({state.settings, line, state.extensions})) {
        state.scriptSide = false;
        state.extensions.clear();
        state.app = nullptr;
        return false;
    }
    // Set before OnContextInitialized, so the handler already finds a running backend when it
    // calls into the engine.
    state.running = std::move(backend);
    if (app) {
        if (CefRefPtr<CefBrowserProcessHandler> handler = app->GetBrowserProcessHandler()) {
            handler->OnContextInitialized();
        }
    }
    return true;
}

void Engine::Shutdown() {
    State& state = TheState();
    if (!state.running) return;
    // The backend stops first, while the settings, extensions and application it may refer to
    // still exist.
    state.running->Shutdown();
    state.running.reset();
    state.scriptSide = false;
    state.extensions.clear();
    state.app = nullptr;
}

bool Engine::RegisterExtension(const CefString& name, const CefString& code,
                               CefRefPtr<CefV8Handler> handler) {
    State& state = TheState();
    if (!state.scriptSide || name.empty()) return false;
    for (const V8Extension& known : state.extensions) {
        // Names are unique: the first registration stays and a later one with the same name is
        // refused.
        if (known.name == name) return false;
    }
    state.extensions.push_back({name, code, std::move(handler)});
    return true;
}

EngineBackend* Engine::Backend() { return TheState().running.get(); }

void Engine::CapturePage(HWND window, PagePicture onPicture) {
    if (EngineBackend* backend = Backend()) {
        backend->CapturePage(window, std::move(onPicture));
        return;
    }
    // Posted instead of called here, so the answer comes after CapturePage has returned, as it
    // does from a backend.
    win32::RunLoop::Current().PostTask(
        [onPicture = std::move(onPicture)] { onPicture(false, {}); });
}

CefRefPtr<CefCommandLine> Engine::ProcessCommandLine() {
    const std::vector<std::string> arguments = win32::ProcessCommandLine::Arguments();
    std::vector<const char*> argv{""};  // the program: not looked at
    // The pointers lead into `arguments`, which must stay alive and unchanged until InitFromArgv
    // has read them.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    line->InitFromArgv(static_cast<int>(argv.size()), argv.data());
    return line;
}

}  // namespace lumeno::cef
