/*
 * Checks the translation between Windows and Linux paths and the splitting of a Windows path into
 * its parts. Drive Z stands for the Linux root and drive C for drive_c under the prefix, while
 * paths with no Linux counterpart give no value. The splitting tests cover the results as well as
 * the error codes for buffers that are too small or badly described.
 */
#include <gtest/gtest.h>

#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/kernel32/WinPath.h"
#include "win32/ucrt/SplitPath.h"

namespace lumeno::win32 {
namespace {

using testing::KernelFixture;
using PathTest = KernelFixture;

TEST_F(PathTest, WindowsPathsMapOntoLinuxPaths) {
    const std::string driveC = prefix().string() + "/drive_c";
    const struct {
        std::u16string windows;
        std::optional<std::string> expected;
    } cases[] = {
        {u"Z:\\opt\\lumeno\\Lumeno.exe", "/opt/lumeno/Lumeno.exe"},
        {u"z:/opt/Mixed\\Case", "/opt/Mixed/Case"},
        {u"Z:\\", "/"},
        {u"Z:", "/"},
        {u"C:\\Windows\\system32", driveC + "/Windows/system32"},
        {u"c:\\x", driveC + "/x"},
        {u"\\var\\tmp", "/var/tmp"},
        {u"q5v\\q5v.exe", "q5v/q5v.exe"},
        {u"Z:\\한글\\파일.ini", "/한글/파일.ini"},
        {u"D:\\data", std::nullopt},
        {u"\\\\server\\share", std::nullopt},
        {u"\\\\?\\Z:\\x", std::nullopt},
    };
    for (const auto& c : cases) {
        // Narrowing cuts each UTF-16 unit to a char, which garbles the Hangul row; the text is
        // only a label for failures.
        SCOPED_TRACE(std::string(c.windows.begin(), c.windows.end()));
        EXPECT_EQ(LinuxPathFromWindows(c.windows), c.expected);
    }
}

// An absolute path gains the drive, while a relative one only has its separators turned. The last
// check goes there and back, with a space in the path.
TEST(WinPath, LinuxPathsMapOntoDriveZ) {
    EXPECT_EQ(WindowsPathFromLinux("/opt/lumeno/Lumeno.exe"), u"Z:\\opt\\lumeno\\Lumeno.exe");
    EXPECT_EQ(WindowsPathFromLinux("/"), u"Z:\\");
    EXPECT_EQ(WindowsPathFromLinux("rel/dir"), u"rel\\dir");
    EXPECT_EQ(*LinuxPathFromWindows(WindowsPathFromLinux("/a/b c/d.ini")), "/a/b c/d.ini");
}

struct SplitCase {
    const char16_t* path;
    const char16_t* drive;
    const char16_t* dir;
    const char16_t* fname;
    const char16_t* ext;
};

// The folder keeps its closing separator, and the extension starts at the last dot of the final
// component: "x.tar.gz" gives "x.tar" and ".gz", while the dot in "\a.b\" is left alone. In each
// row the four parts joined give back the path.
TEST(SplitPath, SplitsDriveFolderNameAndExtension) {
    const SplitCase cases[] = {
        {u"Z:\\opt\\lumeno\\Lumeno.exe", u"Z:", u"\\opt\\lumeno\\", u"Lumeno", u".exe"},
        {u"Z:\\a.b\\file", u"Z:", u"\\a.b\\", u"file", u""},
        {u"Z:/mixed\\seps/x.tar.gz", u"Z:", u"/mixed\\seps/", u"x.tar", u".gz"},
        {u"name.ini", u"", u"", u"name", u".ini"},
        {u"C:", u"C:", u"", u"", u""},
        {u"\\root\\", u"", u"\\root\\", u"", u""},
        {u"", u"", u"", u"", u""},
    };
    for (const SplitCase& c : cases) {
        // The path's length serves as the label, 24 for the first row; no two rows share a length.
        SCOPED_TRACE(std::u16string(c.path).size());
        WCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        ASSERT_EQ(_wsplitpath_s(c.path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext,
                                _MAX_EXT),
                  0);
        EXPECT_EQ(std::u16string(drive), c.drive);
        EXPECT_EQ(std::u16string(dir), c.dir);
        EXPECT_EQ(std::u16string(fname), c.fname);
        EXPECT_EQ(std::u16string(ext), c.ext);
    }
}

// A null buffer with size 0 means the part is not wanted, and the call still succeeds.
TEST(SplitPath, PartsNotWantedAndBuffersTooSmall) {
    WCHAR drive[_MAX_DRIVE], dir[8];
    EXPECT_EQ(_wsplitpath_s(u"Z:\\a\\b.c", drive, _MAX_DRIVE, dir, 8, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(std::u16string(dir), u"\\a\\");

    // A folder of 8 characters needs 9 with its NUL: every buffer comes back empty.
    EXPECT_EQ(_wsplitpath_s(u"Z:\\abcdef\\b.c", drive, _MAX_DRIVE, dir, 8, nullptr, 0, nullptr, 0),
              ERANGE);
    EXPECT_EQ(drive[0], u'\0');
    EXPECT_EQ(dir[0], u'\0');

    // A null path is refused, and so is a buffer that disagrees with its size: null with size 3,
    // or a real buffer with size 0.
    EXPECT_EQ(_wsplitpath_s(nullptr, drive, _MAX_DRIVE, nullptr, 0, nullptr, 0, nullptr, 0),
              EINVAL);
    EXPECT_EQ(_wsplitpath_s(u"x", nullptr, 3, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
    EXPECT_EQ(_wsplitpath_s(u"x", drive, 0, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
}

}  // namespace
}  // namespace lumeno::win32
