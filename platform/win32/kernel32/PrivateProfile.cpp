/*
 * Answers string and integer queries on an initialization file by reading and parsing the whole
 * file for each call, with nothing cached. Both entry points check their names, then share one
 * lookup that sets the last error and returns either the value or nothing. The string form cuts
 * the result to the caller's buffer, and the integer form reads its leading digits; both fall back
 * to the caller's default when nothing was found.
 */
#include "win32/kernel32/PrivateProfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "win32/kernel32/IniFile.h"
#include "win32/kernel32/WinError.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::win32 {
namespace {

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(LPCWSTR windowsPath) {
    const std::optional<std::string> path = LinuxPathFromWindows(windowsPath);
    if (!path) return std::nullopt;
    const int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char block[8192];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        // A signal that interrupts the read before any bytes arrive is no end of file, so the read
        // is repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
}

// The value of the key, or nullopt (with the thread's last error set) when it is missing.
std::optional<std::u16string> LookUp(LPCWSTR appName, LPCWSTR keyName, LPCWSTR fileName) {
    const std::optional<std::string> bytes = fileName ? ReadWholeFile(fileName) : std::nullopt;
    if (!bytes) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    // Set before the search, so a missing section or key also leaves ERROR_SUCCESS; the caller
    // then gets its default without an error.
    SetLastError(ERROR_SUCCESS);
    return IniFile::Parse(*bytes).Find(appName, keyName);
}

std::u16string_view WithoutTrailingBlanks(LPCWSTR text) {
    std::u16string_view view = text ? text : u"";
    while (!view.empty() && (view.back() == u' ' || view.back() == u'\t')) view.remove_suffix(1);
    return view;
}

// Digits beyond 32 bits wrap around, as on Windows: "4294967297" reads 1.
UINT LeadingInteger(std::u16string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) i = 1;
    // Unsigned, so overflow is defined to wrap modulo 2^32: after "429496729" the digit 7 gives
    // 4294967297, which is stored as 1. Signed arithmetic would be undefined there.
    std::uint32_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(text[i] - u'0');
    }
    // Negating in unsigned arithmetic gives the two's complement bits: "-7" becomes 4294967289,
    // which a caller casting to INT reads as -7.
    return negative ? 0u - magnitude : magnitude;
}

}  // namespace
}  // namespace lumeno::win32

DWORD GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultValue,
                               LPWSTR returned, DWORD size, LPCWSTR fileName) {
    if (returned == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Done before the names are checked, so a call that fails on a null name still leaves an empty
    // string in the buffer.
    returned[0] = u'\0';
    if (appName == nullptr || keyName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<std::u16string> value = lumeno::win32::LookUp(appName, keyName, fileName);
    const std::u16string_view text =
        value ? std::u16string_view(*value) : lumeno::win32::WithoutTrailingBlanks(defaultValue);
    // One place is kept for the NUL: with size 4 the value "hello" is stored as "hel" and 3 is
    // returned. Size 0 was refused above, so size - 1 cannot wrap.
    const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
    text.copy(returned, copied);
    returned[copied] = u'\0';
    return static_cast<DWORD>(copied);
}

UINT GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT defaultValue, LPCWSTR fileName) {
    if (appName == nullptr || keyName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // The default goes back even for a null name, so a caller must look at the last error to
        // tell this case from a missing key.
        return static_cast<UINT>(defaultValue);
    }
    const std::optional<std::u16string> value = lumeno::win32::LookUp(appName, keyName, fileName);
    return value ? lumeno::win32::LeadingInteger(*value) : static_cast<UINT>(defaultValue);
}
