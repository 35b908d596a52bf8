/*
 * Computes a file's CRC-32 a byte at a time through a 256-entry table built at compile time.
 */
#include "windows/FileCrc32.h"

#include <array>

namespace {

constexpr DWORD kPolynomial = 0xEDB88320;
constexpr DWORD kBlockSize = 4096;

constexpr std::array<DWORD, 256> MakeTable() {
    std::array<DWORD, 256> table{};
    for (DWORD i = 0; i < 256; ++i) {
        DWORD value = i;
        // For entry 128, seven plain shifts reach 1 and the eighth gives 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ kPolynomial : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<DWORD, 256> kTable = MakeTable();

}  // namespace

DWORD FileCrc32(LPCWSTR path, DWORD& crc) {
    DWORD running = 0xFFFFFFFF;
    DWORD result = ERROR_SUCCESS;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result = GetLastError();
    } else {
        BYTE block[kBlockSize];
        DWORD read = 0;
        // End of file is a successful read of 0 bytes, hence both tests.
        while (ReadFile(file, block, kBlockSize, &read, nullptr) && read > 0) {
            for (DWORD i = 0; i < read; ++i)
                running = (running >> 8) ^ kTable[(running ^ block[i]) & 0xFF];
        }
        CloseHandle(file);
    }
    // After a failed open running is still 0xFFFFFFFF, so its complement gives 0.
    crc = ~running;
    return result;
}
