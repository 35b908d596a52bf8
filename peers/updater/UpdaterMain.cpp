// ZUX.exe: see UpdaterWindow.h.
#include <string>
#include <vector>

#include "UpdaterWindow.h"

int main(int argc, char** argv) {
    lumeno::win32::ProcessCommandLine::SetArguments(argc, argv);
    // argv + 1 skips the program name, so the title is built from the real arguments only.
    return UpdaterWindow::Run(
        UpdaterWindow::Title(std::vector<std::string>(argv + 1, argv + argc)));
}
