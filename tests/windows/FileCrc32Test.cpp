/*
 * Writes files of known content into the fixture's temporary folder, runs FileCrc32 on their
 * Windows paths and checks both the returned error code and the checksum left in the out
 * parameter. Expected sums come from zlib in one pass and, separately, from a fixed constant.
 * Failed opens are checked for their error code and for a zero sum.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/win32/kernel32/KernelFixture.h"
#include "windows/FileCrc32.h"

namespace {

namespace fs = std::filesystem;
using FileCrc32Test = lumeno::win32::testing::KernelFixture;

// The i / 7 term keeps the bytes from repeating every 256, so the 4096-byte blocks differ: byte 0
// is 0, byte 4096 is 73 (585 & 0xFF). With equal blocks, reading one twice in place of the next
// would go unnoticed.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

DWORD ZlibCrc(const std::string& bytes) {
    return static_cast<DWORD>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST_F(FileCrc32Test, MatchesOnePassOverAllBytes) {
    // Sizes around the 4096-byte blocks; 10000 bytes are read as 4096, 4096 and 1808.
    for (const std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 10000u, 12288u}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        WriteBytes(temp() / "file.bin", bytes);
        // A nonzero start shows that the result is overwritten, even for the empty file, whose CRC
        // is 0.
        DWORD crc = 12345;
        EXPECT_EQ(FileCrc32(WinTemp("file.bin").c_str(), crc), ERROR_SUCCESS);
        EXPECT_EQ(crc, ZlibCrc(bytes));
    }
}

TEST_F(FileCrc32Test, KnownCheckValue) {
    WriteBytes(temp() / "check.txt", "123456789");
    DWORD crc = 0;
    EXPECT_EQ(FileCrc32(WinTemp("check.txt").c_str(), crc), ERROR_SUCCESS);
    // The published CRC-32 check value for these nine digits, independent of zlib.
    EXPECT_EQ(crc, 0xCBF43926u);
}

TEST_F(FileCrc32Test, UnopenableFilesGiveTheirErrorAndZero) {
    fs::create_directory(temp() / "folder");
    const struct {
        const char* name;
        DWORD error;
    } cases[] = {
        {"missing.exe", ERROR_FILE_NOT_FOUND},
        {"nowhere/missing.exe", ERROR_PATH_NOT_FOUND},
        {"folder", ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD crc = 12345;
        EXPECT_EQ(FileCrc32(WinTemp(c.name).c_str(), crc), c.error);
        EXPECT_EQ(crc, 0u);
    }
}

}  // namespace
