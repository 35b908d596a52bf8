/*
 * Runs the real program as a child process in surroundings of the test's own. SetUp points the
 * engine choice and the temporary, home and XDG folders at test values in the environment, which
 * children inherit, so a program has to be started after it. A test then installs a copy, starts
 * it and watches it through its exit status, its mutexes and the process list. TearDown puts the
 * saved folder values back.
 */
#include "ProgramFixture.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "cef/chromium/ChromiumProcess.h"
#include "support/ProcFiles.h"
#include "support/ProgramFiles.h"
#include "win32/Windows.h"

namespace lumeno::app::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using win32::testing::ChildProcess;

namespace {

// The variables the programs get a folder of the test's own for, with their values outside.
const char* const kOwnFolders[] = {"TMPDIR", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
// An empty optional records that the variable was not set, so TearDown removes it instead of
// setting it to an empty string.
std::map<std::string, std::optional<std::string>> savedFolders;

}  // namespace

void ProgramFixture::SetUp() {
    DesktopFixture::SetUp();
    setenv("LUMENO_CEF_BACKEND", "scripted", 1);
    fs::create_directory(TempFolder());
    fs::create_directory(HomeFolder());
    for (const char* name : kOwnFolders) {
        const char* value = std::getenv(name);
        savedFolders[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    setenv("TMPDIR", TempFolder().c_str(), 1);
    setenv("HOME", HomeFolder().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (HomeFolder() / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (HomeFolder() / ".cache").c_str(), 1);
}

void ProgramFixture::TearDown() {
    unsetenv("LUMENO_CEF_BACKEND");
    for (const auto& [name, value] : savedFolders) {
        value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    DesktopFixture::TearDown();
}

// Affects only programs started afterwards. On false the scripted engine stays selected.
bool ProgramFixture::UseChromium() {
    if (cef::chromium::ChromiumProcess::FindExecutable("").empty()) return false;
    setenv("LUMENO_CEF_BACKEND", "chromium", 1);
    return true;
}

// Lists folders as well as files, one path a line; an empty result means that nothing was left.
std::string ProgramFixture::LeftOutside() const {
    std::string left;
    for (const fs::path& folder : {TempFolder(), HomeFolder()}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            left += entry.path().string() + "\n";
        }
    }
    return left;
}

// A process belongs to the test if the test's folder appears anywhere in its command line, which
// also catches processes the program started itself with such a path.
std::string ProgramFixture::ProcessesOfThisTest() const {
    std::string found;
    for (pid_t pid : procfs::ListProcesses()) {
        const std::string line = procfs::CommandLineOf(pid);
        if (line.find(temp().string()) != std::string::npos)
            found += std::to_string(pid) + ": " + line + "\n";
    }
    return found;
}

// Without `ini` no settings file is written, whereas an empty string writes an empty one.
fs::path ProgramFixture::Install(const std::string& folder, std::optional<std::string> ini,
                                 const std::string& file) {
    const fs::path dir = temp() / folder;
    testing_files::PlaceProgram(LUMENO_PROGRAM, dir / file);
    if (ini) WriteBytes(dir / "zintra.ini", *ini);
    return dir / file;
}

std::unique_ptr<ChildProcess> ProgramFixture::Start(const fs::path& program,
                                                    const std::vector<std::string>& arguments) {
    return std::make_unique<ChildProcess>(program.string(), arguments);
}

bool ProgramFixture::MutexHeld(const std::u16string& name) {
    HANDLE probe = CreateMutexW(nullptr, FALSE, name.c_str());
    // Read before CloseHandle, which may change the last error. If the probe itself created the
    // mutex, closing it removes it again.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (probe != nullptr) CloseHandle(probe);
    return existed;
}

// The condition is tested before the deadline, so it gets at least one try even with a limit of
// zero.
bool ProgramFixture::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A process ended by a signal, or still running after ten seconds, does not count as exited,
// whatever the code.
bool ProgramFixture::ExitedWith(ChildProcess& process, int code) {
    const std::optional<int> status = process.Wait(10s);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

bool ProgramFixture::StillRuns(ChildProcess& process) { return !process.Wait(0ms).has_value(); }

}  // namespace lumeno::app::testing
