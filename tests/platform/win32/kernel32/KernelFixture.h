// A test fixture with its own temporary folder, desktop session, prefix and
// configuration folder (XDG_CONFIG_HOME), so kernel tests run side by side and never touch
// the user's folders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lumeno::win32::testing {

class KernelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& temp() const { return temp_; }
    std::filesystem::path session() const { return temp_ / "session"; }
    std::filesystem::path prefix() const { return temp_ / "prefix"; }
    std::filesystem::path config() const { return temp_ / "config"; }

    // The Windows form (drive Z:) of a path in the temporary folder.
    std::u16string WinPath(const std::filesystem::path& path) const;
    // The Windows form of a name in the temporary folder.
    std::u16string WinTemp(const std::string& name) const { return WinPath(temp_ / name); }

    static void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
    static std::string ReadBytes(const std::filesystem::path& path);

private:
    std::filesystem::path temp_;
};

}  // namespace lumeno::win32::testing
