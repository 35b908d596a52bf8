/*
 * Keeps the setting as one word in the session folder: Granted reads it afresh on each call, and
 * Set replaces the file through AtomicFileSaver.
 */
#include "win32/base/ElevationPolicy.h"

#include <cstring>
#include <fstream>

#include "win32/base/AtomicFileSaver.h"
#include "win32/base/DesktopFolders.h"

namespace lumeno::win32 {
namespace {

constexpr const char* kFileName = "/elevation";
constexpr const char* kRefused = "refuse";

}  // namespace

bool ElevationPolicy::Granted() {
    const FolderLookup session = DesktopFolders::ExistingSession();
    if (!session.ok()) return true;
    std::ifstream in(session.path + kFileName);
    std::string word;
    in >> word;
    // A missing or empty file leaves `word` empty, which differs from "refuse" and so grants.
    return word != kRefused;
}

bool ElevationPolicy::Set(bool grant, std::string& error) {
    const FolderLookup session = DesktopFolders::ExistingSession();
    if (!session.ok()) {
        error = session.error;
        return false;
    }
    const std::string path = session.path + kFileName;
    const SaveResult saved =
        AtomicFileSaver(FileSystemOps::Real()).Save(path, grant ? "grant\n" : "refuse\n");
    // When only the folder sync failed, readers already see the new word, so that counts as
    // stored.
    if (saved.error != 0 && !saved.replaced) {
        error = path + ": " + std::strerror(saved.error);
        return false;
    }
    return true;
}

}  // namespace lumeno::win32
