#include "win32/kernel32/TextConversion.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "win32/kernel32/WinError.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsUtf8CodePage(UINT codePage) {
    return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

DWORD AllowedDecodeFlags(UINT codePage) {
    return codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : MB_ERR_INVALID_CHARS | MB_PRECOMPOSED;
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Copies n units, each converted to To, in blocks of a fixed count, which the compiler
// turns into vector code at the optimisation the program is built with.
template <typename From, typename To>
void CopyUnits(const From* __restrict from, To* __restrict to, size_t n) {
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (size_t j = 0; j < kBlock; ++j) to[i + j] = static_cast<To>(from[i + j]);
    }
    for (; i < n; ++i) to[i] = static_cast<To>(from[i]);
}

// Places converted units into the caller's buffer, or only counts them when the buffer
// size is 0. Counting goes on in 64 bits so that a result too large for an int is caught.
template <typename Unit>
class Output {
public:
    Output(Unit* buffer, int capacity)
        : buffer_(capacity > 0 ? buffer : nullptr), capacity_(capacity) {}

    // Where the next n (<= 4) units go: into the buffer, into scratch space while only
    // counting, or null when the buffer has no room for all n. Nothing past its end is
    // ever written.
    Unit* Take(int n) {
        Unit* at = scratch_;
        if (buffer_ != nullptr) {
            if (capacity_ - count_ < n) return nullptr;
            at = buffer_ + count_;
        }
        count_ += n;
        return at;
    }

    // Places a run of ASCII units, each converted to Unit; false when it does not fit.
    template <typename Source>
    bool PutAscii(const Source* units, size_t n) {
        if (buffer_ != nullptr) {
            if (static_cast<size_t>(capacity_ - count_) < n) return false;
            CopyUnits(units, buffer_ + count_, n);
        }
        count_ += static_cast<long long>(n);
        return true;
    }

    // The count to return, or 0 with the last error set.
    int Finish() const {
        if (count_ > INT_MAX) return Fail(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<int>(count_);
    }

private:
    Unit* buffer_;
    long long capacity_;
    long long count_ = 0;
    Unit scratch_[4];
};

struct Decoded {
    char32_t codePoint;
    size_t length;
    bool valid;
};

// One UTF-8 sequence from `s` (n >= 1 bytes). An ill-formed sequence yields U+FFFD for its
// maximal subpart: the longest prefix that could still have begun a well-formed sequence.
Decoded DecodeUtf8(const unsigned char* s, size_t n) {
    const unsigned char lead = s[0];
    if (lead < 0x80) return {lead, 1, true};
    size_t trail;
    char32_t codePoint;
    // The allowed range of the first trailing byte excludes overlong forms, surrogates and
    // values above U+10FFFF; later trailing bytes are always 80..BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, 1, false};
    }
    for (size_t i = 1; i <= trail; ++i) {
        if (i >= n || s[i] < low || s[i] > high) return {kReplacement, i, false};
        codePoint = (codePoint << 6) | (s[i] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, trail + 1, true};
}

bool PutUtf16(Output<char16_t>& out, char32_t codePoint) {
    const int n = codePoint < 0x10000 ? 1 : 2;
    char16_t* units = out.Take(n);
    if (units == nullptr) return false;
    if (n == 1) {
        units[0] = static_cast<char16_t>(codePoint);
        return true;
    }
    codePoint -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    return true;
}

bool PutUtf8(Output<char>& out, char32_t codePoint) {
    const int n = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
    char* bytes = out.Take(n);
    if (bytes == nullptr) return false;
    switch (n) {
        case 1:
            bytes[0] = static_cast<char>(codePoint);
            return true;
        case 2:
            bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
            bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
            return true;
        case 3:
            bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
            bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
            return true;
    }
    bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    bytes[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return true;
}

// How many of the first n units are ASCII; eight bytes at a time while they all are.
template <typename Source>
size_t AsciiRun(const Source* units, size_t n) {
    constexpr std::uint64_t kHighBits =
        sizeof(Source) == 1 ? 0x8080808080808080ull : 0xFF80FF80FF80FF80ull;
    constexpr size_t kPerWord = 8 / sizeof(Source);
    size_t i = 0;
    for (; i + kPerWord <= n; i += kPerWord) {
        std::uint64_t word;
        std::memcpy(&word, units + i, sizeof word);
        if ((word & kHighBits) != 0) break;
    }
    while (i < n && units[i] < 0x80) ++i;
    return i;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

size_t Utf16Length(const char16_t* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteStr, int multiByteCount,
                        LPWSTR wideCharStr, int wideCharCount) {
    if (!IsUtf8CodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~AllowedDecodeFlags(codePage)) != 0) return Fail(ERROR_INVALID_FLAGS);
    if (multiByteStr == nullptr || multiByteCount == 0 || wideCharCount < 0 ||
        (wideCharCount > 0 && wideCharStr == nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(multiByteStr);
    const size_t n =
        multiByteCount < 0 ? std::strlen(multiByteStr) + 1 : static_cast<size_t>(multiByteCount);
    Output<char16_t> out(wideCharStr, wideCharCount);
    for (size_t i = 0; i < n;) {
        const size_t ascii = AsciiRun(bytes + i, n - i);
        if (ascii > 0) {
            if (!out.PutAscii(bytes + i, ascii)) return Fail(ERROR_INSUFFICIENT_BUFFER);
            i += ascii;
            continue;
        }
        const Decoded d = DecodeUtf8(bytes + i, n - i);
        if (!d.valid && (flags & MB_ERR_INVALID_CHARS) != 0) {
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        }
        if (!PutUtf16(out, d.codePoint)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        i += d.length;
    }
    return out.Finish();
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideCharStr, int wideCharCount,
                        LPSTR multiByteStr, int multiByteCount, LPCSTR defaultChar,
                        BOOL* usedDefaultChar) {
    if (!IsUtf8CodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_INVALID_FLAGS);
    if (wideCharStr == nullptr || wideCharCount == 0 || multiByteCount < 0 ||
        (multiByteCount > 0 && multiByteStr == nullptr) || defaultChar != nullptr ||
        usedDefaultChar != nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const size_t n =
        wideCharCount < 0 ? Utf16Length(wideCharStr) + 1 : static_cast<size_t>(wideCharCount);
    Output<char> out(multiByteStr, multiByteCount);
    for (size_t i = 0; i < n;) {
        const size_t ascii = AsciiRun(wideCharStr + i, n - i);
        if (ascii > 0) {
            if (!out.PutAscii(wideCharStr + i, ascii)) return Fail(ERROR_INSUFFICIENT_BUFFER);
            i += ascii;
            continue;
        }
        const char16_t unit = wideCharStr[i];
        char32_t codePoint = unit;
        size_t length = 1;
        if (IsHighSurrogate(unit) && i + 1 < n && IsLowSurrogate(wideCharStr[i + 1])) {
            codePoint = 0x10000 + ((unit - 0xD800) << 10) + (wideCharStr[i + 1] - 0xDC00);
            length = 2;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            if ((flags & WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_NO_UNICODE_TRANSLATION);
            codePoint = kReplacement;
        }
        if (!PutUtf8(out, codePoint)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        i += length;
    }
    return out.Finish();
}
