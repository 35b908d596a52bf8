#include "cef/CefWindowInfo.h"

namespace {

// Window styles and the default-position marker, as Windows defines them.
constexpr DWORD kChild = 0x40000000;
constexpr DWORD kVisible = 0x10000000;
constexpr DWORD kClipSiblings = 0x04000000;
constexpr DWORD kClipChildren = 0x02000000;
constexpr DWORD kTabStop = 0x00010000;
constexpr DWORD kOverlappedWindow = 0x00CF0000;
constexpr int kUseDefault = static_cast<int>(0x80000000);

}  // namespace

void CefWindowInfo::SetAsChild(CefWindowHandle parent, RECT rect) {
    style = kChild | kClipChildren | kClipSiblings | kTabStop | kVisible;
    parent_window = parent;
    x = rect.left;
    y = rect.top;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CefWindowInfo::SetAsPopup(CefWindowHandle parent, const CefString& windowName) {
    style = kOverlappedWindow | kClipChildren | kClipSiblings | kVisible;
    parent_window = parent;
    x = y = width = height = kUseDefault;
    window_name = windowName;
}
