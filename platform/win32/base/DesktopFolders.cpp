/*
 * Works out the session and prefix paths from the environment with fallbacks, and returns either a
 * path or a readable reason. A session path then passes through CheckedSession, which may make the
 * folder and inspects what is there; a prefix is made together with its drive_c.
 */
#include "win32/base/DesktopFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lumeno::win32 {
namespace {

// Unset and set-but-empty look the same to callers, so both lead to the fallback.
std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

FolderLookup Failed(const std::string& what, const std::string& path, const std::string& why) {
    return {"", what + " " + path + ": " + why};
}

// Makes `path` (last component only) when it is missing.
bool MakeFolder(const std::string& path, std::string& why) {
    // EEXIST also covers another process making the folder first. It does not tell what kind of
    // file has the name, so CheckedSession looks for itself.
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
    why = std::strerror(errno);
    return false;
}

// Whether the last name of `path` is "." or "..", through which lstat would follow a
// link named before it.
bool EndsInDotName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
    // last name.
    const std::string last = path.substr(path.rfind('/') + 1);
    return last == "." || last == "..";
}

FolderLookup CheckedSession(std::string path, bool make) {
    const std::string what = "desktop session folder";
    // "link/" names what the link points to: the folder's own name has no slash after it.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (EndsInDotName(path)) return Failed(what, path, "ends in . or ..");
    std::string why;
    if (make && !MakeFolder(path, why)) return Failed(what, path, why);
    struct stat st {};
    // lstat reports a symbolic link as itself, so the S_ISDIR test refuses it instead of accepting
    // its target.
    if (lstat(path.c_str(), &st) != 0) {
        if (!make && errno == ENOENT) return {"", "no desktop session in " + path};
        return Failed(what, path, std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode)) return Failed(what, path, "not a folder (or a symbolic link)");
    if (st.st_uid != geteuid()) return Failed(what, path, "owned by another user");
    // The mask keeps the group and other bits: 0750 leaves 050 and is refused, 0700 leaves 0.
    if ((st.st_mode & 077) != 0) return Failed(what, path, "open to group or others (needs 0700)");
    return {path, ""};
}

std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) {
        // The entry is in storage the C library may reuse, so its folder is copied at once.
        if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir;
    }
    return home;
}

std::string SessionPath() {
    std::string path = EnvOrEmpty("LUMENO_SESSION_DIR");
    if (path.empty()) {
        const std::string runtime = EnvOrEmpty("XDG_RUNTIME_DIR");
        path = runtime.empty() ? "/tmp/lumeno-session-" + std::to_string(geteuid())
                               : runtime + "/lumeno-session";
    }
    return path;
}

}  // namespace

FolderLookup DesktopFolders::Session() { return CheckedSession(SessionPath(), true); }

FolderLookup DesktopFolders::ExistingSession() { return CheckedSession(SessionPath(), false); }

FolderLookup DesktopFolders::Prefix() {
    const std::string what = "prefix folder";
    std::string path = EnvOrEmpty("LUMENO_PREFIX");
    if (path.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) return Failed(what, "~/.lumeno", "no home folder");
        path = home + "/.lumeno";
    }
    std::string why;
    // The prefix comes first because mkdir makes one level only, and drive_c needs its parent.
    if (!MakeFolder(path, why) || !MakeFolder(path + "/drive_c", why)) {
        return Failed(what, path, why);
    }
    return {path, ""};
}

}  // namespace lumeno::win32
