#include "cef/chromium/ChromiumRunFolder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace lumeno::cef::chromium {
namespace {

struct Redirect {
    const char* variable;
    const char* subfolder;
};

constexpr Redirect kRedirects[] = {
    {"TMPDIR", "tmp"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_CACHE_HOME", "cache"},
    {"HOME", "home"},
};

}  // namespace

ChromiumRunFolder::~ChromiumRunFolder() { Remove(); }

bool ChromiumRunFolder::Make(std::string* error) {
    Remove();
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lumeno-engine-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a run folder in " + pattern + ": " + std::strerror(errno);
        return false;
    }
    path_ = pattern;
    for (const Redirect& r : kRedirects) {
        const std::string folder = path_ + "/" + r.subfolder;
        if (mkdir(folder.c_str(), 0700) != 0) {
            if (error) *error = "cannot make " + folder + ": " + std::strerror(errno);
            Remove();
            return false;
        }
    }
    return true;
}

void ChromiumRunFolder::Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

std::vector<std::string> ChromiumRunFolder::Environment() const {
    std::vector<std::string> assignments;
    for (const Redirect& r : kRedirects) {
        assignments.push_back(std::string(r.variable) + "=" + path_ + "/" + r.subfolder);
    }
    return assignments;
}

bool ChromiumRunFolder::IsRedirected(const char* assignment) {
    for (const Redirect& r : kRedirects) {
        const std::size_t length = std::strlen(r.variable);
        if (std::strncmp(assignment, r.variable, length) == 0 && assignment[length] == '=') {
            return true;
        }
    }
    return false;
}

}  // namespace lumeno::cef::chromium
