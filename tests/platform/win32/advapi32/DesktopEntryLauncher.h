// Starts a freedesktop desktop entry as a user's desktop session does at login, with GIO's
// launcher (kept apart from the Windows declarations, whose TRUE and FALSE GLib redefines).
#pragma once

#include <string>

namespace lumeno::win32::testing {

// True when the entry at `path` was launched; else false with GIO's reason in `error`.
bool LaunchDesktopEntry(const std::string& path, std::string& error);

}  // namespace lumeno::win32::testing
