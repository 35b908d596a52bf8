// The engine as the application object starts, drives and stops it, on the scripted engine
// and the virtual clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "app/EngineSession.h"
#include "cef/Engine.h"
#include "cef/scripted/ScriptedEngine.h"
#include "win32/base/Clock.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::cef::Engine;
using lumeno::cef::scripted::ScriptedEngine;
using lumeno::win32::Clock;

class EngineSessionTest : public ::testing::Test {
protected:
    // The scripted engine has to be in place before a test starts the session; the fixture keeps
    // its own reference to read the counters afterwards.
    void SetUp() override { Engine::UseBackend(engine); }
    void TearDown() override {
        // Some tests leave the engine running, so it is stopped while its backend is still
        // installed.
        cef_shutdown();
        Engine::UseBackend(nullptr);
        lumeno::win32::DesktopControl().Reset();
    }

    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    EngineSession session;
    lumeno::win32::ScopedVirtualClock clock{5000};
};

TEST_F(EngineSessionTest, TheProgramIsNoEngineSubProcess) {
    // By CEF's convention -1 means that this is the browser process and start-up goes on; a
    // sub-process would get its exit code here.
    EXPECT_EQ(session.Enter(nullptr), -1);
    ASSERT_TRUE(session.Application());
    EXPECT_FALSE(session.IsInitialized());
}

TEST_F(EngineSessionTest, StartsTheEngineWithTheProgramsSettings) {
    session.Enter(nullptr);
    for (bool singleProcess : {false, true}) {
        SCOPED_TRACE(singleProcess);
        ASSERT_TRUE(session.Initialize(nullptr, u"Z:\\opt\\lumeno", singleProcess));
        EXPECT_TRUE(session.IsInitialized());
        const CefSettings& settings = engine->Settings();
        EXPECT_EQ(settings.cache_path, u"Z:\\opt\\lumeno\\cache");
        EXPECT_EQ(settings.locale, "ko-KR,ko");
        EXPECT_EQ(settings.accept_language_list, "ko-KR,ko");
        // Without a message loop thread of its own the engine advances only when the program calls
        // DoWork.
        EXPECT_FALSE(settings.multi_threaded_message_loop);
        EXPECT_TRUE(settings.command_line_args_disabled);
        EXPECT_TRUE(settings.no_sandbox);
        EXPECT_EQ(settings.single_process, singleProcess);
        EXPECT_FALSE(settings.ignore_certificate_errors);
        // The application object's command-line hook ran as the engine started.
        EXPECT_TRUE(engine->CommandLine()->HasSwitch("plugin-policy"));
        // The next pass starts the engine again with the other process mode, so this run is ended
        // and the backend installed anew.
        cef_shutdown();
        Engine::UseBackend(engine);
    }
}

TEST_F(EngineSessionTest, AnEngineThatCannotStartLeavesItUninitialised) {
    // With no backend installed the variable decides, and it names an engine that does not exist.
    Engine::UseBackend(nullptr);
    setenv(Engine::kBackendVariable, "no-such-engine", 1);
    session.Enter(nullptr);
    EXPECT_FALSE(session.Initialize(nullptr, u"Z:\\opt", false));
    unsetenv(Engine::kBackendVariable);
    EXPECT_FALSE(session.IsInitialized());
    session.DoWork();
    session.Shutdown();
    // A shutdown that did its work would have moved the clock on to 6000.
    EXPECT_EQ(Clock::Now(), 5000);
}

TEST_F(EngineSessionTest, WorksOnlyWhileInitialised) {
    session.Enter(nullptr);
    session.DoWork();
    EXPECT_EQ(engine->MessageLoopWorkCalls(), 0);
    ASSERT_TRUE(session.Initialize(nullptr, u"Z:\\opt", false));
    session.DoWork();
    session.DoWork();
    EXPECT_EQ(engine->MessageLoopWorkCalls(), 2);
}

TEST_F(EngineSessionTest, ShutdownFlushesCookiesThenWorksTenTimesOverOneSecond) {
    session.Enter(nullptr);
    // A second reference, kept to see later whether the others were let go.
    CefRefPtr<ClientApp> app = session.Application();
    ASSERT_TRUE(session.Initialize(nullptr, u"Z:\\opt", false));
    session.Shutdown();
    EXPECT_FALSE(session.IsInitialized());
    EXPECT_EQ(engine->CookieFlushes(), 1);
    EXPECT_EQ(engine->MessageLoopWorkCalls(), 10);
    // Ten rounds share 1000 ms of virtual time, 100 ms for each.
    EXPECT_EQ(Clock::Now(), 5000 + 1000);
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_FALSE(session.Application());
    // Only the test's reference is left, so neither the session nor the engine still holds the
    // object.
    EXPECT_TRUE(app->HasOneRef());

    // A repeated shutdown neither flushes nor waits again.
    session.Shutdown();
    EXPECT_EQ(engine->CookieFlushes(), 1);
    EXPECT_EQ(Clock::Now(), 5000 + 1000);
}

}  // namespace
