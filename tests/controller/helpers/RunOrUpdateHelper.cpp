// A program for the run-or-update tests, installed by each case in a folder of its own (the
// program folder RunOrUpdate uses, with zintra.ini and maybe ZUX.exe beside it). It runs
// RunOrUpdate on the record given as its last argument, as the program does — an
// application object holding the configuration path beside the executable — and prints
// each shell call the desktop recorded ("shell <verb> <file>") and then "result 0|1".
// "--windows-major N" before the record makes the desktop report Windows N.
#include <cstdio>
#include <string>

#include "app/ProgramState.h"
#include "app/ZintraConfig.h"
#include "controller/RunOrUpdate.h"
#include "win32/Windows.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/win32u/DesktopControl.h"

namespace {

class HelperState : public ProgramState {
public:
    HelperState() { m_configPath = ZintraConfig::BesideExecutable(); }
};

}  // namespace

int main(int argc, char** argv) {
    using lumeno::win32::Utf16FromUtf8;
    using lumeno::win32::Utf8FromUtf16;
    lumeno::win32::ProcessCommandLine::SetArguments(argc, argv);
    lumeno::win32::DesktopControl desktop;
    if (argc == 4 && std::string(argv[1]) == "--windows-major") {
        desktop.SetVersion(static_cast<DWORD>(std::stoul(argv[2])), 0);
    } else if (argc != 2) {
        return 2;
    }
    HelperState state;
    const PacketText record(Utf16FromUtf8(argv[argc - 1]));
    const bool started = RunOrUpdate(record);
    for (const lumeno::win32::ShellExecuteRecord& call : desktop.ShellExecutes())
        std::printf("shell %s %s\n", Utf8FromUtf16(call.verb).c_str(),
                    Utf8FromUtf16(call.file).c_str());
    std::printf("result %d\n", started ? 1 : 0);
    return 0;
}
