/*
 * Loads a desktop entry file with GIO, launches it without files or a launch context, and hands
 * back GIO's message on failure.
 */
#include "platform/win32/advapi32/DesktopEntryLauncher.h"

#include <gio/gdesktopappinfo.h>

namespace lumeno::win32::testing {

bool LaunchDesktopEntry(const std::string& path, std::string& error) {
    GDesktopAppInfo* entry = g_desktop_app_info_new_from_filename(path.c_str());
    if (entry == nullptr) {
        error = "not a valid desktop entry";
        return false;
    }
    GError* failure = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(entry), nullptr, nullptr, &failure);
    g_object_unref(entry);
    if (failure != nullptr) {
        // The message is copied into `error` before g_error_free releases the GError that owns it.
        error = failure->message;
        g_error_free(failure);
    }
    return launched;
}

}  // namespace lumeno::win32::testing
