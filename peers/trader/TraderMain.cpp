// q5v.exe: see TraderInstance.h.
#include <string>
#include <vector>

#include "TraderInstance.h"

int main(int argc, char** argv) {
    // The arguments are handed to the platform layer before any other call.
    lumeno::win32::ProcessCommandLine::SetArguments(argc, argv);
    const std::optional<TraderAccount> account =
        TraderInstance::Parse(std::vector<std::string>(argv + 1, argv + argc));
    // Leaving here means no TraderInstance has been built, and the dereference below always has an
    // account.
    if (!account) return 2;
    return TraderInstance(*account, TraderNames::FromInstallation()).Run();
}
