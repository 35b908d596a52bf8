/*
 * Sets up the engine in each process and makes the client handler that browsers share.
 * OnContextInitialized builds the handler and publishes this app in s_running, through which the
 * static CreateBrowser then finds it. The command-line hook and the script extension do not touch
 * that shared state.
 */
#include "browser/ClientApp.h"

#include "app/ZintraConfig.h"
#include "browser/CMyV8Handler.h"
#include "win32/Windows.h"

// An existing Vamoro object is kept and extended. The native function is declared inside jsPacket,
// so page script reaches it only through that wrapper.
const char16_t* const ClientApp::kExtensionSource =
    u"var Vamoro;if (!Vamoro)  Vamoro = {};(function() {"
    u"\tVamoro.isPC = function() {\t\treturn true;\t};"
    u"\tVamoro.jsPacket = function(str, callback) {"
    u"\t\tnative function jsPacket();\t\treturn jsPacket(str, callback);\t};})();";

ClientApp::ClientApp() = default;

ClientApp::~ClientApp() {
    // An app that has since been replaced in s_running must not clear the newer one's entry.
    if (s_running == this) s_running = nullptr;
}

bool ClientApp::CreateBrowser(HWND owner, const std::u16string& url, int left, int top, int right,
                              int bottom) {
    if (s_running == nullptr || !s_running->m_handler) return false;
    CefWindowInfo info;
    // The numbers are edges, not sizes: 10, 20, 310, 220 gives a browser 300 wide and 200 high.
    info.SetAsChild(owner, RECT{left, top, right, bottom});
    info.ex_style = WS_EX_NOACTIVATE;
    CefBrowserSettings settings;
    settings.default_encoding = "UTF-8";
    return CefBrowserHost::CreateBrowser(info, s_running->m_handler, url, settings, nullptr);
}

void ClientApp::OnContextInitialized() {
    m_handler = new ClientHandler(PageOrigins::FromConfig(ZintraConfig::ForProgram()));
    s_running = this;
}

void ClientApp::OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                              CefRefPtr<CefCommandLine> command_line) {
    command_line->AppendSwitchWithValue("ppapi-flash-path",
                                        ".\\ppapi\\pepflashplayer32_32_0_0_321.dll");
    command_line->AppendSwitchWithValue("ppapi-flash-version", "32.0.0.321");
    command_line->AppendSwitchWithValue("plugin-policy", "allow");
    // Every process reads the file itself: sub-processes have no application state.
    if (ZintraConfig(ZintraConfig::BesideExecutable()).Gpu() == 0) {
        // A missing key reads as 1 and leaves the GPU on; an empty one reads as 0 and adds the
        // switch.
        command_line->AppendSwitch("disable-gpu");
    }
}

void ClientApp::OnWebKitInitialized() {
    cef_register_extension("v8/Vamoro", kExtensionSource, new CMyV8Handler);
}
