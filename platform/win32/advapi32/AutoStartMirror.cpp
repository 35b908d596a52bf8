/*
 * Brings the autostart folder in line with the Run key in two passes. Follow first works out the
 * full set of wanted files, writes those that are missing or out of date, then goes through the
 * folder and removes this prefix's entries that are no longer wanted. The owner line decides in
 * both passes whether an existing file may be touched. The result depends only on the hive, the
 * environment and the folder, so a repeated call with nothing changed writes nothing.
 */
#include "win32/advapi32/AutoStartMirror.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "win32/advapi32/AutoStartEntry.h"
#include "win32/base/AtomicFileSaver.h"
#include "win32/base/DesktopFolders.h"
#include "win32/kernel32/MutexName.h"

namespace lumeno::win32 {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kStringType = 1;  // REG_SZ
constexpr const char* kSuffix = ".desktop";

const KeyPath& RunKey() {
    // The path starts below the root of the machine hive, so it names no HKLM.
    static const KeyPath path{u"SOFTWARE", u"Microsoft", u"Windows", u"CurrentVersion", u"Run"};
    return path;
}

std::string Absolute(const std::string& path) {
    std::error_code ignored;
    const fs::path absolute = fs::absolute(path, ignored);
    // The prefix goes into the owner line, so its spelling must be stable:
    // "/home/a/./x/../.lumeno" and "/home/a/.lumeno" have to give the same line. Symbolic links
    // are not resolved. On an error the path is used as given.
    return absolute.empty() ? path : absolute.lexically_normal().string();
}

// REG_SZ data as text, up to its NUL.
std::u16string StringData(const HiveValue& value) {
    std::u16string text;
    // Units are little-endian: 41 00 42 00 00 00 gives "AB". An odd last byte is left out, and
    // data without a NUL is taken to its end.
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
        if (unit == u'\0') break;
        text.push_back(unit);
    }
    return text;
}

std::optional<std::string> Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WrittenBy(const std::string& contents, const std::string& ownerLine) {
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        // The whole line must match, so a prefix that merely begins like another does not claim
        // the other's entries.
        if (line == ownerLine) return true;
    }
    return false;
}

// File name -> contents of the entries the Run key asks for.
std::map<std::string, std::string> WantedEntries(const Hive& machine, const std::string& session,
                                                 const std::string& prefix) {
    std::map<std::string, std::string> wanted;
    const HiveKey* run = machine.Find(RunKey());
    // With no Run key nothing is wanted, and Follow then removes all of this prefix's entries.
    if (run == nullptr) return wanted;
    for (const auto& [name, value] : run->values()) {
        // The empty name is the key's default value, which names no program to start.
        if (name.empty() || value.type != kStringType) continue;
        std::optional<std::string> text =
            AutoStartEntry::Compose(name, StringData(value), session, prefix);
        if (text) wanted[MutexFileName(name) + kSuffix] = std::move(*text);
    }
    return wanted;
}

}  // namespace

std::string AutoStartMirror::Folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/autostart";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/autostart";
    return {};
}

void AutoStartMirror::Follow(const Hive& machine) {
    const std::string folder = Folder();
    const FolderLookup prefix = DesktopFolders::Prefix();
    // Without a prefix there is no owner line, and so no way to tell which files may be changed. A
    // missing session does not stop the work; it is only left out of the Exec line.
    if (folder.empty() || !prefix.ok()) return;
    const FolderLookup session = DesktopFolders::Session();
    const std::string prefixPath = Absolute(prefix.path);
    const std::string ownerLine = AutoStartEntry::OwnerLine(prefixPath);
    const std::map<std::string, std::string> wanted =
        WantedEntries(machine, session.ok() ? Absolute(session.path) : "", prefixPath);

    std::error_code error;
    if (!wanted.empty()) fs::create_directories(folder, error);
    for (const auto& [file, text] : wanted) {
        const fs::path path = fs::path(folder) / file;
        const std::optional<std::string> existing = Contents(path);
        // Compares the full text, so a change in what Compose writes also refreshes entries made
        // earlier.
        if (existing && (*existing == text || !WrittenBy(*existing, ownerLine))) continue;
        AtomicFileSaver(FileSystemOps::Real()).Save(path.string(), text);
    }
    // If the folder does not exist, the error code form gives an empty range and the loop does
    // nothing.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        // Wanted files are passed over whoever wrote them; the first loop has already dealt with
        // them.
        if (entry.path().extension() != kSuffix || wanted.count(file) != 0) continue;
        const std::optional<std::string> existing = Contents(entry.path());
        if (existing && WrittenBy(*existing, ownerLine)) fs::remove(entry.path(), error);
    }
}

}  // namespace lumeno::win32
