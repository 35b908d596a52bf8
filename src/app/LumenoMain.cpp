// Lumeno.exe: hands the process's arguments to the Windows layer and runs the application
// object through the class library's entry.
#include "app/CVamoroApp.h"

namespace {

CVamoroApp theApp;

// The command line after the program's own (quoted) path, as WinMain gets it.
LPWSTR ArgumentsOf(LPWSTR commandLine) {
    LPWSTR at = commandLine;
    if (*at == u'"') {
        ++at;
        while (*at != u'\0' && *at != u'"') ++at;
        if (*at == u'"') ++at;
    } else {
        while (*at != u'\0' && *at != u' ') ++at;
    }
    while (*at == u' ') ++at;
    return at;
}

}  // namespace

int main(int argc, char** argv) {
    lumeno::win32::ProcessCommandLine::SetArguments(argc, argv);
    return AfxWinMain(GetModuleHandleW(nullptr), nullptr, ArgumentsOf(GetCommandLineW()),
                      SW_SHOWDEFAULT);
}
