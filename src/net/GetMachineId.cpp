/*
 * Formats the first listed adapter's hardware address, or the error of the query, as text.
 */
#include "net/GetMachineId.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "win32/Windows.h"

namespace {

constexpr size_t kAdapterRecords = 5;

std::u16string FromAscii(const char* text) {
    return std::u16string(text, text + std::strlen(text));
}

}  // namespace

std::u16string GetMachineId() {
    std::vector<IP_ADAPTER_INFO> adapters(kAdapterRecords);
    // The size is passed in bytes, not records.
    ULONG size = static_cast<ULONG>(adapters.size() * sizeof(IP_ADAPTER_INFO));
    // Both forms fit: the address takes 17 characters, the longest error text 20, plus the
    // terminating zero.
    char text[32];
    const DWORD error = GetAdaptersInfo(adapters.data(), &size);
    if (error != ERROR_SUCCESS) {
        std::snprintf(text, sizeof text, "Error : %d ", static_cast<int>(error));
        return FromAscii(text);
    }
    const BYTE* a = adapters.front().Address;
    std::snprintf(text, sizeof text, "%02X.%02X.%02X.%02X.%02X.%02X", a[0], a[1], a[2], a[3], a[4],
                  a[5]);
    return FromAscii(text);
}
