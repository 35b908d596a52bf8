// Placing built programs into a case's installation folder.
//
// A case installs the program it starts into a folder of its own, so that the program
// finds its configuration and its neighbours beside itself. A sanitizer build's programs
// are tens of megabytes and many cases run side by side, so a copy of each would fill a
// small disk; a hard link costs nothing and still gives the program the path it was started
// by (/proc/self/exe names the link). Only where the case's folder lies on another file
// system is the program copied.
#pragma once

#include <filesystem>
#include <system_error>

namespace testing_files {

// `from` placed at `to` (its folder made); whatever was at `to` is replaced, never written
// through, so the built program itself is never changed.
inline void PlaceProgram(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to.parent_path());
    fs::remove(to);
    std::error_code linkFailed;
    fs::create_hard_link(from, to, linkFailed);
    if (linkFailed) fs::copy_file(from, to);
}

}  // namespace testing_files
