// The engine's application object: its command-line hook, run as each process of the
// program runs it (from the program's folder, beside its configuration file), and the
// script object it registers on the script side.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "browser/ClientApp.h"
#include "cef/Engine.h"
#include "cef/scripted/ScriptedEngine.h"
#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "support/ProgramFiles.h"
#include "win32/base/Clock.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

namespace fs = std::filesystem;
using lumeno::cef::Engine;
using lumeno::cef::scripted::ScriptedEngine;
using lumeno::win32::testing::ChildProcess;
using Switches = std::map<std::string, std::string>;

// The complete set expected when the GPU stays on. Maps are compared whole, so a switch too many
// fails as much as a missing one.
const Switches kEngineSwitches = {
    {"ppapi-flash-path", ".\\ppapi\\pepflashplayer32_32_0_0_321.dll"},
    {"ppapi-flash-version", "32.0.0.321"},
    {"plugin-policy", "allow"},
};

// Works on a copy of the base set. The added switch has no value, which the probe reports as a
// name followed by a bare equals sign.
Switches WithoutGpu() {
    Switches switches = kEngineSwitches;
    switches["disable-gpu"] = "";
    return switches;
}

struct GpuCase {
    const char* name;
    // An absent file and an empty one are separate cases, so an empty string can't stand for "no
    // file".
    std::optional<std::string> file;  // the configuration file's text; none: no file
    Switches expected;
};

// Found by GoogleTest when it prints the parameter, so failures show the case name instead of raw
// bytes.
void PrintTo(const GpuCase& c, std::ostream* os) { *os << c.name; }

class ClientAppHookTest : public lumeno::win32::testing::KernelFixture,
                          public ::testing::WithParamInterface<GpuCase> {
protected:
    // The switches the hook sets in a program installed in the test's folder.
    Switches RunHook(const std::string& processType) {
        // Sets up an installation folder, runs the probe program in it with the given process type
        // and reads back the switches it prints.
        const fs::path folder = temp() / "install";
        fs::create_directories(folder);
        const fs::path program = folder / "Lumeno.exe";
        // One test calls this three times on the same folder, so the program is placed only the
        // first time.
        if (!fs::exists(program)) testing_files::PlaceProgram(LUMENO_HOOK_PROBE, program);
        if (GetParam().file) WriteBytes(folder / "zintra.ini", *GetParam().file);
        ChildProcess probe(program.string(), {processType});
        Switches switches;
        while (std::optional<std::string> line = probe.ReadLine()) {
            // Splits at the first equals sign: "plugin-policy=allow" gives the key "plugin-policy"
            // and the value "allow". A line without the sign becomes both key and value, since
            // npos + 1 wraps to 0, and fails the comparison.
            const std::size_t equals = line->find('=');
            switches[line->substr(0, equals)] = line->substr(equals + 1);
        }
        const std::optional<int> status = probe.Wait();
        // A probe that crashed or was killed has no exit code, so a normal exit is checked before
        // the code is.
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        return switches;
    }
};

TEST_P(ClientAppHookTest, AddsTheEngineSwitchesInEveryProcess) {
    // The empty type is the browser process, which CEF reports without a name; the others must get
    // the same switches.
    for (const char* processType : {"", "renderer", "gpu-process"}) {
        SCOPED_TRACE(processType);
        EXPECT_EQ(RunHook(processType), GetParam().expected);
    }
}

// The GPU switch is added only where GPU in section ZINTRA reads as 0. The value 2, a missing key
// and a 0 in another section all leave the GPU on.
INSTANTIATE_TEST_SUITE_P(
    Gpu, ClientAppHookTest,
    ::testing::Values(GpuCase{"NoFile", std::nullopt, kEngineSwitches},
                      GpuCase{"EmptyFile", "", kEngineSwitches},
                      GpuCase{"GpuOff", "[ZINTRA]\nGPU=0\n", WithoutGpu()},
                      GpuCase{"GpuOn", "[ZINTRA]\nGPU=1\n", kEngineSwitches},
                      GpuCase{"OtherNumber", "[zintra]\ngpu = 2\n", kEngineSwitches},
                      // A value without digits reads as 0, as Windows reads numbers.
                      GpuCase{"NotANumber", "[ZINTRA]\nGPU=off\n", WithoutGpu()},
                      GpuCase{"OtherSection", "[OTHER]\nGPU=0\n", kEngineSwitches}),
    [](const auto& info) { return info.param.name; });

class ClientAppScriptTest : public ::testing::Test {
protected:
    // Only chooses the backend; the test starts the engine itself, so it can look at the
    // application object beforehand.
    void SetUp() override { Engine::UseBackend(engine); }
    void TearDown() override {
        cef_shutdown();
        lumeno::win32::DesktopControl().Reset();
    }

    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    lumeno::win32::ScopedVirtualClock clock;
};

TEST_F(ClientAppScriptTest, RegistersTheScriptObjectVamoro) {
    CefRefPtr<ClientApp> app = new ClientApp;
    // The application object is its own handler for both the browser and the render process.
    EXPECT_EQ(app->GetBrowserProcessHandler().get(), app.get());
    EXPECT_EQ(app->GetRenderProcessHandler().get(), app.get());
    ASSERT_TRUE(cef_initialize(CefMainArgs(), CefSettings(), app, nullptr));

    // Looks the extension up by the native function it declares, which works only once
    // cef_initialize has registered it.
    const lumeno::cef::V8Extension* extension = engine->FindNative(u"jsPacket");
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->name, u"v8/Vamoro");
    const std::u16string source = extension->code;
    EXPECT_EQ(source.size(), 208u);
    // The script is fixed to the character, so tabs and the double space count as well.
    EXPECT_EQ(source,
              u"var Vamoro;if (!Vamoro)  Vamoro = {};(function() {\tVamoro.isPC = function() "
              u"{\t\treturn true;\t};\tVamoro.jsPacket = function(str, callback) {\t\tnative "
              u"function jsPacket();\t\treturn jsPacket(str, callback);\t};})();");
    // isPC is answered in the script itself and needs no native side, so jsPacket stands alone in
    // the list.
    EXPECT_EQ(extension->NativeFunctions(), std::vector<std::u16string>{u"jsPacket"});
    EXPECT_TRUE(extension->handler);
}

}  // namespace
