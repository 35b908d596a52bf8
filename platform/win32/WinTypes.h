// The basic Win32 types and constants every part of the stand-in platform shares.
// Names and numeric values are those Windows documents; text is UTF-16 (char16_t).
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using PDWORD_PTR = DWORD_PTR*;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using HRESULT = LONG;

// Host libraries (glib) may have made these macros already, with the same values.
#ifndef TRUE
inline constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif

// The classic path length limit, in characters with the terminating NUL.
inline constexpr DWORD MAX_PATH = 260;

// Handles are opaque pointers to distinct incomplete types, as with STRICT on Windows.
#define LUMENO_DECLARE_HANDLE(name) \
    struct name##__;                \
    using name = name##__*
LUMENO_DECLARE_HANDLE(HWND);
LUMENO_DECLARE_HANDLE(HINSTANCE);
LUMENO_DECLARE_HANDLE(HICON);
LUMENO_DECLARE_HANDLE(HCURSOR);
LUMENO_DECLARE_HANDLE(HBRUSH);
LUMENO_DECLARE_HANDLE(HMENU);
LUMENO_DECLARE_HANDLE(HRGN);
LUMENO_DECLARE_HANDLE(HBITMAP);
LUMENO_DECLARE_HANDLE(HDC);
LUMENO_DECLARE_HANDLE(HFONT);
LUMENO_DECLARE_HANDLE(HPEN);
LUMENO_DECLARE_HANDLE(HKEY);
LUMENO_DECLARE_HANDLE(HRSRC);
LUMENO_DECLARE_HANDLE(HGLOBAL);
#undef LUMENO_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HANDLE = void*;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

inline constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
inline constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
inline constexpr WORD MAKEWORD(BYTE lo, BYTE hi) {
    return static_cast<WORD>(lo | (static_cast<WORD>(hi) << 8));
}
inline constexpr LONG MAKELONG(WORD lo, WORD hi) {
    return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}

// Integer resource identifiers travel in a name pointer, as MAKEINTRESOURCE does.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
}
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }
