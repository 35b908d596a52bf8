// Runs the application object's command-line hook as an engine process of the program
// would, from wherever this program is copied, and prints the switches it set, one
// "name=value" line each. Argument 1, if given, is the process type.
#include <cstdio>

#include "browser/ClientApp.h"

int main(int argc, char** argv) {
    CefRefPtr<ClientApp> app = new ClientApp;
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    app->OnBeforeCommandLineProcessing(argc > 1 ? CefString(argv[1]) : CefString(), line);
    CefCommandLine::SwitchMap switches;
    line->GetSwitches(switches);
    for (const auto& [name, value] : switches) {
        std::printf("%s=%s\n", CefString(name).ToString().c_str(),
                    CefString(value).ToString().c_str());
    }
    return 0;
}
