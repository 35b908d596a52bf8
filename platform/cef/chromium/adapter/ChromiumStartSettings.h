// How cef_initialize's settings and the engine's command line become the start of a
// chromium: the cache path names the profile folder, the locale and the accepted languages
// become chromium's language switches, single-process mode and the certificate rule map to
// their switches, and every switch of the command line (after the application's hook)
// is passed on as "--name" or "--name=value".
//
// The sandbox setting is not mapped: chromium's sandbox cannot run as root, so the
// launcher turns it off exactly then and keeps it for every other user.
//
// Thread: any; pure functions.
#pragma once

#include <string>

#include "cef/CefCommandLine.h"
#include "cef/CefSettings.h"
#include "cef/chromium/ChromiumEngine.h"

namespace lumeno::cef::chromium {

class ChromiumStartSettings {
public:
    // The Linux folder `settings.cache_path` names (a Windows path, as the program gives
    // it); empty when it names none, so nothing is to persist.
    static std::string ProfileFolder(const CefSettings& settings);

    // The engine's start for `settings` and `commandLine`, its profile in `profileFolder`.
    static ChromiumEngineSettings Make(const CefSettings& settings,
                                       const CefCommandLine& commandLine,
                                       const std::string& profileFolder);
};

}  // namespace lumeno::cef::chromium
