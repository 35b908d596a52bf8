/*
 * Exercises the Windows file calls on real files in the fixture's temporary folder: opening,
 * reading, writing, closing, attributes and _access. Most checks come in pairs, the call's result
 * and then the error code it left, so nothing that could change the code may be put between the
 * two. Files are prepared and inspected through the fixture's own helpers and std::filesystem,
 * which keeps the expected state independent of the calls under test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/kernel32/Files.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

namespace fs = std::filesystem;
using testing::KernelFixture;
using FilesTest = KernelFixture;

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Sharing and attributes are fixed, so the cases differ only in path, access and disposition.
HANDLE Open(const std::u16string& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(FilesTest, DispositionsCreateOpenAndTruncate) {
    // ERROR_ALREADY_EXISTS goes with a successful open: CREATE_ALWAYS and OPEN_ALWAYS use it to
    // tell that the file was there before. ERROR_FILE_EXISTS is the failure, from CREATE_NEW, and
    // leaves the old content alone. The content afterwards separates the two successes:
    // CREATE_ALWAYS empties the file, OPEN_ALWAYS keeps "old".
    const struct {
        const char* name;
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD lastError;
        std::optional<std::string> contentAfter;  // nullopt: no file
    } cases[] = {
        {"create new, missing", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {"create new, existing", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {"create always, missing", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {"create always, existing", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {"open existing, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, std::nullopt},
        {"open existing, existing", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {"open always, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {"open always, existing", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {"truncate existing, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND,
         std::nullopt},
        {"truncate existing, existing", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    const fs::path file = temp() / "file.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file left by the previous case would turn a "missing" case into an "existing" one.
        fs::remove(file);
        if (c.exists) WriteBytes(file, "old");
        // A value no case expects, so a successful open has to set the code to ERROR_SUCCESS
        // itself and not just leave it untouched.
        SetLastError(12345);
        HANDLE handle = Open(WinPath(file), kReadWrite, c.disposition);
        EXPECT_EQ(handle != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.lastError);
        if (handle != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(handle));
        }
        EXPECT_EQ(fs::exists(file), c.contentAfter.has_value());
        if (c.contentAfter) {
            EXPECT_EQ(ReadBytes(file), *c.contentAfter);
        }
    }
}

TEST_F(FilesTest, FailuresGiveWindowsErrorCodes) {
    fs::create_directory(temp() / "folder");
    // A missing last name and a missing folder on the way give different codes; these paths cover
    // the second. The file "x" is never created, so the truncate case also fixes the order of
    // checks: the lack of write access is reported as a bad parameter before the missing file is
    // noticed. The value 9 lies outside the five dispositions, which run from 1 to 5.
    const struct {
        const char* name;
        std::u16string path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {"missing folder, open", WinTemp("nowhere/x.txt"), GENERIC_READ, OPEN_EXISTING,
         ERROR_PATH_NOT_FOUND},
        {"missing folder, create", WinTemp("nowhere/x.txt"), kReadWrite, CREATE_NEW,
         ERROR_PATH_NOT_FOUND},
        {"unknown drive", u"D:\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"a folder", WinTemp("folder"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"a folder, for writing", WinTemp("folder"), kReadWrite, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {"truncate without write", WinTemp("x"), GENERIC_READ, TRUNCATE_EXISTING,
         ERROR_INVALID_PARAMETER},
        {"no access asked", WinTemp("x"), 0, OPEN_ALWAYS, ERROR_INVALID_PARAMETER},
        {"unknown disposition", WinTemp("x"), GENERIC_READ, 9, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.path, c.access, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(FilesTest, WriteOnlyWithoutPermission) {
    // Root bypasses permission bits, so the open below would succeed and the test would fail for
    // no fault of the code.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const fs::path file = temp() / "readonly.txt";
    WriteBytes(file, "x");
    // The bits are removed only after the content is written, since WriteBytes itself has to open
    // the file for writing.
    chmod(file.c_str(), 0444);
    EXPECT_EQ(Open(WinPath(file), GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, ReadsAndWritesWholeBlocks) {
    const std::u16string path = WinTemp("data.bin");
    HANDLE out = Open(path, GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(out, "hello world", 11, &written, nullptr));
    EXPECT_EQ(written, 11u);
    char byte;
    DWORD read = 99;
    // The handle is valid but was opened without read access, so the code is ERROR_ACCESS_DENIED
    // and not ERROR_INVALID_HANDLE.
    EXPECT_FALSE(ReadFile(out, &byte, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(out));

    // Called directly because Open cannot pass the sequential-scan flag, which must be accepted
    // here.
    HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    std::string got;
    std::vector<DWORD> sizes;
    char block[4];
    do {
        // End of file is a success that reads 0 bytes, not a failure. With 11 bytes and a block of
        // 4 the reads give 4, 4, 3 and then 0, which ends the loop; a failing read leaves the test
        // at once.
        ASSERT_TRUE(ReadFile(in, block, sizeof block, &read, nullptr));
        sizes.push_back(read);
        got.append(block, read);
    } while (read > 0);
    EXPECT_EQ(got, "hello world");
    EXPECT_EQ(sizes, (std::vector<DWORD>{4, 4, 3, 0}));
    EXPECT_FALSE(WriteFile(in, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The block serves merely as a non-null address: a request with an OVERLAPPED is expected to
    // be refused as a bad parameter.
    EXPECT_FALSE(ReadFile(in, block, 1, &read, reinterpret_cast<LPOVERLAPPED>(block)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(CloseHandle(in));
}

TEST_F(FilesTest, StaleAndUnknownHandlesAreInvalid) {
    HANDLE file = Open(WinTemp("f"), kReadWrite, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(file));
    // Four kinds of bad handle: one already closed, null, the failure value of CreateFileW, and a
    // number no call returned. All must fail in the same way, in CloseHandle and in ReadFile.
    const HANDLE bad[] = {file, nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x4321)};
    for (HANDLE handle : bad) {
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        DWORD read = 0;
        char byte;
        EXPECT_FALSE(ReadFile(handle, &byte, 1, &read, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    // A new file never gets the closed handle's value back.
    HANDLE again = Open(WinTemp("f"), kReadWrite, OPEN_EXISTING);
    // If the value were reused, a late CloseHandle on the old handle would close the new file.
    EXPECT_NE(again, file);
    CloseHandle(again);
}

TEST_F(FilesTest, AttributesOfFilesAndFolders) {
    WriteBytes(temp() / "plain", "x");
    WriteBytes(temp() / "readonly", "x");
    chmod((temp() / "readonly").c_str(), 0444);
    fs::create_directory(temp() / "folder");
    // The two missing entries differ in what is absent: for "missing" it is the last name, for
    // "missing/inner" the folder before it, and the error code tells them apart.
    const struct {
        const char* name;
        DWORD attributes;
        DWORD error;
    } cases[] = {
        {"plain", FILE_ATTRIBUTE_NORMAL, 0},
        {"readonly", FILE_ATTRIBUTE_READONLY, 0},
        {"folder", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing/inner", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from zero, a successful query passes whether it clears the code or leaves it
        // alone; only a failure has to set it.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(WinTemp(c.name).c_str()), c.attributes);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(FilesTest, AccessTestsExistenceOnAnAnsiPath) {
    WriteBytes(temp() / "설정.ini", "");
    fs::create_directory(temp() / "folder");
    // Narrow paths are given as UTF-8, and the Korean file name would expose any other reading.
    // The returned string is a temporary that lives to the end of the full expression, long enough
    // for c_str() in each call below.
    const auto ansi = [&](const char* name) { return Utf8FromUtf16(WinTemp(name)); };
    EXPECT_EQ(_access(ansi("설정.ini").c_str(), 0), 0);
    // Mode 6 asks for both reading and writing, where mode 0 asks only whether the name exists.
    EXPECT_EQ(_access(ansi("설정.ini").c_str(), 6), 0);
    EXPECT_EQ(_access(ansi("folder").c_str(), 0), 0);
    // Successful library calls need not clear errno, so it is zeroed before the first failure is
    // checked.
    errno = 0;
    EXPECT_EQ(_access(ansi("missing.ini").c_str(), 0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_access("D:\\x", 0), -1);
    EXPECT_EQ(errno, ENOENT);
    // The file exists, so this failure comes from mode 1 itself, which is not among the valid
    // modes 0, 2, 4 and 6.
    EXPECT_EQ(_access(ansi("설정.ini").c_str(), 1), -1);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace lumeno::win32
