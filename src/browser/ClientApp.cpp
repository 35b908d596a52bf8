#include "browser/ClientApp.h"

#include "app/ZintraConfig.h"
#include "browser/CMyV8Handler.h"

const char16_t* const ClientApp::kExtensionSource =
    u"var Vamoro;if (!Vamoro)  Vamoro = {};(function() {"
    u"\tVamoro.isPC = function() {\t\treturn true;\t};"
    u"\tVamoro.jsPacket = function(str, callback) {"
    u"\t\tnative function jsPacket();\t\treturn jsPacket(str, callback);\t};})();";

void ClientApp::OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                              CefRefPtr<CefCommandLine> command_line) {
    command_line->AppendSwitchWithValue("ppapi-flash-path",
                                        ".\\ppapi\\pepflashplayer32_32_0_0_321.dll");
    command_line->AppendSwitchWithValue("ppapi-flash-version", "32.0.0.321");
    command_line->AppendSwitchWithValue("plugin-policy", "allow");
    // Every process reads the file itself: sub-processes have no application state.
    if (ZintraConfig(ZintraConfig::BesideExecutable()).Gpu() == 0) {
        command_line->AppendSwitch("disable-gpu");
    }
}

void ClientApp::OnWebKitInitialized() {
    cef_register_extension("v8/Vamoro", kExtensionSource, new CMyV8Handler);
}
