// lumeno-desktop: see DesktopTool.h.
#include <iostream>
#include <string>
#include <vector>

#include "win32/control/DesktopTool.h"

// The program's own name is left out; what Run returns becomes the exit status.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return lumeno::win32::DesktopTool(std::cout, std::cerr).Run(arguments);
}
