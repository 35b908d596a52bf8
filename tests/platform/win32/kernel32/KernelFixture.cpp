/*
 * Gives a test its own folder tree and points the environment variables for session, prefix and
 * configuration into it, then undoes both. The variables belong to the whole process, and child
 * processes started during the test inherit them.
 */
#include "platform/win32/kernel32/KernelFixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "win32/kernel32/WinPath.h"

namespace lumeno::win32::testing {

void KernelFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumeno-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern then holds the real folder name; the paths
    // below derive from temp_, which must be set first.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    setenv("LUMENO_SESSION_DIR", session().c_str(), 1);
    setenv("LUMENO_PREFIX", prefix().c_str(), 1);
    // The machine's Run key is mirrored into the autostart folder of XDG_CONFIG_HOME.
    setenv("XDG_CONFIG_HOME", config().c_str(), 1);
}

void KernelFixture::TearDown() {
    unsetenv("LUMENO_SESSION_DIR");
    unsetenv("LUMENO_PREFIX");
    unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing out of the teardown.
    std::filesystem::remove_all(temp_, ignored);
}

std::u16string KernelFixture::WinPath(const std::filesystem::path& path) const {
    return WindowsPathFromLinux(path.string());
}

void KernelFixture::WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string KernelFixture::ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file and one that cannot be opened both give an empty string, so callers check
    // existence separately.
    text << in.rdbuf();
    return text.str();
}

}  // namespace lumeno::win32::testing
