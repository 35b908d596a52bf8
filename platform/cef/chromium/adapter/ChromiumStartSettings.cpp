/*
 * Turns settings into launch values without starting anything. Make takes the profile folder as an
 * argument and does not work it out itself, so a caller passes in what ProfileFolder returned or a
 * folder of its own.
 */
#include "cef/chromium/adapter/ChromiumStartSettings.h"

#include "win32/kernel32/WinPath.h"

namespace lumeno::cef::chromium {

std::string ChromiumStartSettings::ProfileFolder(const CefSettings& settings) {
    if (settings.cache_path.empty()) return {};
    // A path that cannot be converted gives the same empty result as no path at all.
    return win32::LinuxPathFromWindows(settings.cache_path.ToString16()).value_or("");
}

ChromiumEngineSettings ChromiumStartSettings::Make(const CefSettings& settings,
                                                   const CefCommandLine& commandLine,
                                                   const std::string& profileFolder) {
    ChromiumEngineSettings start;
    ChromiumLaunch& launch = start.launch;
    launch.userDataDir = profileFolder;
    // The locale names one language; the engine is given a list, the first is meant.
    const std::string locale = settings.locale.ToString();
    // "ko,en-US" gives "ko"; with no comma find returns npos and the whole string is kept.
    launch.language = locale.substr(0, locale.find(','));
    launch.acceptLanguages = settings.accept_language_list.ToString();
    if (settings.single_process) launch.extraSwitches.push_back("--single-process");
    if (settings.ignore_certificate_errors) {
        launch.extraSwitches.push_back("--ignore-certificate-errors");
    }
    CefCommandLine::SwitchMap switches;
    commandLine.GetSwitches(switches);
    // These follow the switches added from the settings, and nothing removes a name that both
    // supply.
    for (const auto& [name, value] : switches) {
        std::string arg = "--" + CefString(name).ToString();
        if (!value.empty()) arg += "=" + CefString(value).ToString();
        launch.extraSwitches.push_back(std::move(arg));
    }
    return start;
}

}  // namespace lumeno::cef::chromium
