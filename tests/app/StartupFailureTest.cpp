// Start-up failures of the program with their message boxes, seen and answered through the
// desktop control tool: the engine, Windows Sockets and OLE. What exists while the box is
// open tells where start-up stopped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct FailureCase {
    const char* name;
    const char* variable;  // the environment that makes the step fail
    const char* value;
    const char* text;  // the message shown
    bool pastMutex;    // the configuration file and the mutex exist
    const char* backend = "scripted";
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StartupFailureTest : public lumeno::app::testing::ProgramFixture,
                           public ::testing::WithParamInterface<FailureCase> {
protected:
    void TearDown() override {
        unsetenv(GetParam().variable);
        ProgramFixture::TearDown();
    }

    // The tool's line for the program's open message box; empty when none is open.
    std::string BoxOf(const lumeno::win32::testing::ChildProcess& process) {
        const std::string prefix = "msgbox pid=" + std::to_string(process.pid()) + " ";
        for (const std::string& line : RunTool({"list"}).lines) {
            if (line.rfind(prefix, 0) == 0) return line;
        }
        return "";
    }
};

TEST_P(StartupFailureTest, ShowsItsMessageAndEndsWhenItIsAnswered) {
    const FailureCase& failure = GetParam();
    setenv("LUMENO_CEF_BACKEND", failure.backend, 1);
    setenv(failure.variable, failure.value, 1);
    const fs::path program = Install("install");
    auto lumeno = Start(program);

    std::string box;
    ASSERT_TRUE(PumpUntil([&] { return !(box = BoxOf(*lumeno)).empty(); }, 10s));
    EXPECT_NE(box.find("caption=\"루메노넷\""), std::string::npos) << box;
    EXPECT_NE(box.find(std::string("text=\"") + failure.text + "\""), std::string::npos) << box;
    EXPECT_EQ(fs::exists(program.parent_path() / "zintra.ini"), failure.pastMutex);
    EXPECT_EQ(MutexHeld(u"Lumeno.ZINTRA"), failure.pastMutex);
    EXPECT_EQ(FindWindowW(u"LumenoNetClass", nullptr), nullptr);

    EXPECT_EQ(RunTool({"msgbox-answer", "IDOK"}).status, 0);
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_EQ(LeftOutside(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StartupFailureTest,
    ::testing::Values(
        FailureCase{"Engine", "LUMENO_CEF_BACKEND", "no-such-engine", "FAIL CEF", false},
        FailureCase{"ChromiumMissing", "LUMENO_CHROMIUM", "/nonexistent/chromium", "FAIL CEF",
                    false, "chromium"},
        FailureCase{"ChromiumEndsAtOnce", "LUMENO_CHROMIUM", "/bin/false", "FAIL CEF", false,
                    "chromium"},
        FailureCase{"Sockets", "LUMENO_DESKTOP_WITHOUT", "sockets",
                    "Windows 소켓을 초기화하지 못했습니다.", true},
        FailureCase{"Ole", "LUMENO_DESKTOP_WITHOUT", "ole",
                    "OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오.",
                    true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
