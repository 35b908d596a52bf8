/*
 * Builds a class name out of the registration arguments and registers the class only if that name
 * is not yet known for the instance. The name set outlives each call, so equal arguments lead to
 * the same string and the same class.
 */
#include "afx/AfxRegisterWndClass.h"

#include <cstdio>
#include <set>
#include <string>

#include "afx/AfxState.h"
#include "afx/CWnd.h"

namespace {

std::u16string ClassName(HINSTANCE instance, UINT style, HCURSOR cursor, HBRUSH brush, HICON icon) {
    // The longest result, with 64-bit handles at 16 digits each and a style of 8, is 80 characters
    // plus the terminator.
    char text[128];
    std::snprintf(text, sizeof text, "Afx:%llx:%x:%llx:%llx:%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(instance)), style,
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(cursor)),
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(brush)),
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(icon)));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    // Names handed out stay put: callers keep the pointer as the class's name.
    static std::set<std::u16string> names;
    // insert returns the element already there for a repeated name, and set elements never move,
    // so c_str() stays valid as the set grows.
    HINSTANCE instance = AfxGetInstanceHandle();
    const std::u16string& name =
        *names.insert(ClassName(instance, nClassStyle, hCursor, hbrBackground, hIcon)).first;

    WNDCLASSW existing{};
    if (!::GetClassInfoW(instance, name.c_str(), &existing)) {
        WNDCLASSW wc{};
        wc.style = nClassStyle;
        wc.lpfnWndProc = &AfxWndProc;
        wc.hInstance = instance;
        wc.hIcon = hIcon;
        // The name keeps the cursor as passed, so null and an explicit arrow handle give two names
        // and two classes.
        wc.hCursor = hCursor != nullptr ? hCursor : ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = hbrBackground;
        wc.lpszClassName = name.c_str();
        ::RegisterClassW(&wc);
    }
    return name.c_str();
}

BOOL AfxRegisterClass(WNDCLASSW* lpWndClass) {
    WNDCLASSW existing{};
    // Only the name and instance are looked up; the existing class's style or procedure is not
    // compared with the one given.
    if (::GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) {
        return TRUE;
    }
    return ::RegisterClassW(lpWndClass) != 0;
}
