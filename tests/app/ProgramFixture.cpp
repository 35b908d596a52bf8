#include "ProgramFixture.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <thread>

#include "win32/Windows.h"

namespace lumeno::app::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using win32::testing::ChildProcess;

void ProgramFixture::SetUp() {
    DesktopFixture::SetUp();
    setenv("LUMENO_CEF_BACKEND", "scripted", 1);
}

void ProgramFixture::TearDown() {
    unsetenv("LUMENO_CEF_BACKEND");
    DesktopFixture::TearDown();
}

fs::path ProgramFixture::Install(const std::string& folder, std::optional<std::string> ini,
                                 const std::string& file) {
    const fs::path dir = temp() / folder;
    fs::create_directories(dir);
    fs::copy_file(LUMENO_PROGRAM, dir / file);
    if (ini) WriteBytes(dir / "zintra.ini", *ini);
    return dir / file;
}

std::unique_ptr<ChildProcess> ProgramFixture::Start(const fs::path& program,
                                                    const std::vector<std::string>& arguments) {
    return std::make_unique<ChildProcess>(program.string(), arguments);
}

bool ProgramFixture::MutexHeld(const std::u16string& name) {
    HANDLE probe = CreateMutexW(nullptr, FALSE, name.c_str());
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (probe != nullptr) CloseHandle(probe);
    return existed;
}

bool ProgramFixture::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

bool ProgramFixture::ExitedWith(ChildProcess& process, int code) {
    const std::optional<int> status = process.Wait(10s);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

bool ProgramFixture::StillRuns(ChildProcess& process) { return !process.Wait(0ms).has_value(); }

}  // namespace lumeno::app::testing
