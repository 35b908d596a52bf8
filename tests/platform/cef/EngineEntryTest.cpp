// The entry points' own part, the same for every backend: sub-process recognition, the
// order of the application's hooks, the engine's command line, extension registration,
// and what the entry points do while no engine runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TestClient.h"
#include "cef/Engine.h"
#include "cef/EngineBackends.h"
#include "cef/scripted/ScriptedEngine.h"
#include "win32/base/RunLoop.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace lumeno::cef::test {
namespace {

using ::testing::ElementsAre;

// Takes the arguments by value, so the program name goes into a copy and the case's own list stays
// as written.
CefRefPtr<CefCommandLine> LineOf(std::vector<const char*> args) {
    args.insert(args.begin(), "Lumeno.exe");
    auto line = CefCommandLine::CreateCommandLine();
    line->InitFromArgv(static_cast<int>(args.size()), args.data());
    return line;
}

// A result of -1 means the process is not a sub-process and goes on as the program, with no hook
// called. A result of 0 means the sub-process has done its work, and `events` lists its hooks in
// order.
struct ProcessCase {
    const char* name;
    std::vector<const char*> args;
    int result;
    std::vector<std::string> events;
};

class ExecuteProcessTest : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(ExecuteProcessTest, RecognisesEngineSubProcessesByTheirType) {
    const auto& c = GetParam();
    CefRefPtr<TestApp> app = new TestApp;
    EXPECT_EQ(Engine::ExecuteProcess(*LineOf(c.args), app), c.result);
    EXPECT_EQ(app->events, c.events);
    // What a sub-process registered does not outlive it.
    EXPECT_TRUE(app->bridge->HasOneRef());
    EXPECT_FALSE(cef_register_extension("v8/late", "", nullptr));
}

// The type counts only as a real switch: inside an address, after "--" or with an empty value it
// gives -1. The renderer cases alone reach "webkit initialized"; the other types stop after the
// command line hook.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ExecuteProcessTest,
    ::testing::Values(
        ProcessCase{"Program", {}, -1, {}},
        ProcessCase{"ProgramWithItsOwnArguments", {"http://x/?--type=renderer", "--flag"}, -1, {}},
        ProcessCase{"EmptyType", {"--type="}, -1, {}},
        ProcessCase{"TypeAfterEndOfSwitches", {"--", "--type=renderer"}, -1, {}},
        ProcessCase{"Renderer",
                    {"--type=renderer", "--lang=ko"},
                    0,
                    {"command line:renderer", "webkit initialized"}},
        ProcessCase{"SingleDashRenderer",
                    {"-type=renderer"},
                    0,
                    {"command line:renderer", "webkit initialized"}},
        ProcessCase{"GpuProcess", {"--type=gpu-process"}, 0, {"command line:gpu-process"}},
        ProcessCase{"Utility", {"--no-sandbox", "--type=utility"}, 0, {"command line:utility"}}),
    [](const auto& info) { return info.param.name; });

// A plain test can share this name because the parameterised suite runs as
// CommandLines/ExecuteProcessTest.
TEST(ExecuteProcessTest, SubProcessSeesItsOwnSwitchesAndWithoutAppDoesNothing) {
    class Peek : public CefApp, public CefRefCounted {
    public:
        void OnBeforeCommandLineProcessing(const CefString&,
                                           CefRefPtr<CefCommandLine> line) override {
            lang = line->GetSwitchValue("lang").ToString();
        }
        std::string lang;
    };
    CefRefPtr<Peek> app = new Peek;
    EXPECT_EQ(Engine::ExecuteProcess(*LineOf({"--type=renderer", "--lang=ko"}), app), 0);
    EXPECT_EQ(app->lang, "ko");
    // The type alone decides the result, so a sub-process without an application still returns 0
    // and the caller does not go on as the program.
    EXPECT_EQ(Engine::ExecuteProcess(*LineOf({"--type=renderer"}), nullptr), 0);
}

TEST(ExecuteProcessTest, ThisTestProgramIsNoSubProcess) {
    CefRefPtr<TestApp> app = new TestApp;
    EXPECT_EQ(cef_execute_process(CefMainArgs(), app, nullptr), -1);
    EXPECT_TRUE(app->events.empty());
}

class EngineEntryTest : public ::testing::Test {
protected:
    // Work left in the run loop by the shutdown is finished here, while the backend, application
    // and clock of the fixture still exist.
    void TearDown() override {
        cef_shutdown();
        win32::RunLoop::Current().RunUntilIdle();
    }

    // Starts the engine on a fresh scripted backend with `processArgs` as the process's
    // own command line.
    bool Start(CefSettings settings, std::vector<const char*> processArgs = {}) {
        // The backend has to be handed over before Initialize. The field is read on each call, so
        // a test can start again on a new engine by replacing `backend` first.
        Engine::UseBackend(backend);
        return Engine::Initialize(*LineOf(processArgs), settings, app);
    }

    std::shared_ptr<scripted::ScriptedEngine> backend =
        std::make_shared<scripted::ScriptedEngine>();
    CefRefPtr<TestApp> app = new TestApp;
    win32::ScopedVirtualClock clock;
};

TEST_F(EngineEntryTest, StartRunsTheHooksInOrderAndRegistersTheExtension) {
    ASSERT_TRUE(Start({}));
    // Nothing follows "command line:" because the main process has no type. The script side's hook
    // runs in this process too, before the context is reported.
    EXPECT_THAT(app->events,
                ElementsAre("command line:", "webkit initialized", "context initialized"));
    EXPECT_TRUE(app->registered);
    EXPECT_TRUE(backend->IsRunning());
    EXPECT_TRUE(backend->CommandLine()->HasSwitch("from-hook"));
}

TEST_F(EngineEntryTest, ProcessSwitchesReachTheEngineUnlessDisabled) {
    for (bool disabled : {false, true}) {
        CefSettings settings;
        settings.command_line_args_disabled = disabled;
        // A new backend for each round, so the second round cannot see the command line kept from
        // the first.
        backend = std::make_shared<scripted::ScriptedEngine>();
        ASSERT_TRUE(Start(settings, {"--remote-debugging-port=9222"}));
        // Disabling drops only the switches of the process itself; the one added by the
        // application's hook arrives in both rounds.
        EXPECT_EQ(backend->CommandLine()->HasSwitch("remote-debugging-port"), !disabled);
        EXPECT_TRUE(backend->CommandLine()->HasSwitch("from-hook"));
        cef_shutdown();
    }
}

TEST_F(EngineEntryTest, StartsOnceAtATimeAndAgainAfterShutdown) {
    CefSettings settings;
    settings.locale = "ko-KR,ko";
    ASSERT_TRUE(Start(settings));
    EXPECT_EQ(backend->Settings().locale, "ko-KR,ko");
    // Refused because the first start is still running, not because of its settings: the same
    // empty settings succeed below after the shutdown.
    EXPECT_FALSE(Start({}));
    cef_shutdown();
    EXPECT_FALSE(backend->IsRunning());
    EXPECT_TRUE(app->bridge->HasOneRef());  // the engine let go of the handler
    backend = std::make_shared<scripted::ScriptedEngine>();
    EXPECT_TRUE(Start({}));
}

TEST_F(EngineEntryTest, StartFailsWithoutAUsableBackend) {
    CefSettings threaded;
    threaded.multi_threaded_message_loop = true;
    EXPECT_FALSE(Start(threaded));

    EXPECT_EQ(MakeEngineBackend("no-such-engine"), nullptr);
    ASSERT_EQ(setenv(Engine::kBackendVariable, "no-such-engine", 1), 0);
    // Called directly, without UseBackend, so that the variable picks the backend. This also needs
    // the failed start above to have let go of its backend, or that one would be used and the
    // start would succeed.
    EXPECT_FALSE(Engine::Initialize(*LineOf({}), {}, app));
    ASSERT_EQ(setenv(Engine::kBackendVariable, "scripted", 1), 0);
    EXPECT_TRUE(Engine::Initialize(*LineOf({}), {}, app));
    // The environment belongs to the whole process, so a value left here would reach the tests
    // that run later.
    unsetenv(Engine::kBackendVariable);
}

// A backend whose engine cannot start (chromium missing, for instance).
class FailingBackend : public EngineBackend {
public:
    bool Initialize(const EngineStart&) override { return false; }
    void DoMessageLoopWork() override {}
    void QuitMessageLoop() override {}
    void Shutdown() override {}
    bool CreateBrowser(const CefWindowInfo&, CefRefPtr<CefClient>, const CefString&,
                       const CefBrowserSettings&) override {
        return false;
    }
    CefRefPtr<CefV8Context> CurrentV8Context() override { return nullptr; }
    CefRefPtr<CefCookieManager> GlobalCookieManager(CefRefPtr<CefCompletionCallback>) override {
        return nullptr;
    }
    void CapturePage(HWND, PagePicture) override {}
};

TEST_F(EngineEntryTest, BackendThatCannotStartLeavesNothingBehind) {
    Engine::UseBackend(std::make_shared<FailingBackend>());
    EXPECT_FALSE(Engine::Initialize(*LineOf({}), {}, app));
    // The backend is started after these two hooks, so its failure shows only in the missing
    // "context initialized".
    EXPECT_THAT(app->events, ElementsAre("command line:", "webkit initialized"));
    // The extension was registered before the backend failed, so the failed start has to undo it
    // and release both handler and application.
    EXPECT_TRUE(app->bridge->HasOneRef());
    EXPECT_TRUE(app->HasOneRef());
    EXPECT_EQ(Engine::Backend(), nullptr);
    EXPECT_TRUE(Start({}));
}

TEST_F(EngineEntryTest, ExtensionsRegisterOnlyOnTheScriptSideWithUniqueNames) {
    CefRefPtr<BridgeHandler> handler = new BridgeHandler;
    // The same handler is accepted at the end under another name, so it is the time of the call
    // that is refused here.
    EXPECT_FALSE(cef_register_extension("v8/early", "", handler));
    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(cef_register_extension("v8/test", "", handler));  // the app's own name
    EXPECT_FALSE(cef_register_extension("", "", handler));
    // The script side shares this process, so registration stays open after Initialize has
    // returned.
    EXPECT_TRUE(cef_register_extension("v8/more", "", handler));
}

TEST(EngineIdleTest, EntryPointsDoNothingWhileNoEngineRuns) {
    CefRefPtr<TestClient> client = new TestClient;
    EXPECT_FALSE(CefBrowserHost::CreateBrowser({}, client, "http://a/", {}, nullptr));
    EXPECT_FALSE(CefV8Context::GetCurrentContext());
    EXPECT_FALSE(CefCookieManager::GetGlobalManager(nullptr));
    cef_do_message_loop_work();
    cef_quit_message_loop();
    cef_shutdown();
    cef_enable_highdpi_support();
    // The refused CreateBrowser must not have kept the client.
    EXPECT_TRUE(client->HasOneRef());
}

}  // namespace
}  // namespace lumeno::cef::test
