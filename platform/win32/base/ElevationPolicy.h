// The desktop session's answer to a request for administrator rights ("runas"): granted,
// as on an administrator's desktop whose user accepts the prompt, unless the session says
// it is refused. The setting is the file "<session>/elevation" (DesktopFolders), holding
// "grant" or "refuse"; every process of the session reads it on each request, the control
// tool (`lumeno-desktop elevation grant|refuse`) and tests write it. A granted request never
// raises real rights: the program runs as a normal process of the user.
//
// Thread: any thread; the file is replaced atomically (AtomicFileSaver), so a reader sees
// the old setting or the new one.
#pragma once

#include <string>

namespace lumeno::win32 {

class ElevationPolicy {
public:
    // True unless the session's setting is "refuse" (a missing or unreadable setting, or
    // no usable session folder, grants).
    static bool Granted();
    // Stores the setting in the existing session (it makes none: a session is made by the
    // programs on its desktop); false, with the reason in `error`, when there is no such
    // session or the setting could not be saved.
    static bool Set(bool grant, std::string& error);
};

}  // namespace lumeno::win32
