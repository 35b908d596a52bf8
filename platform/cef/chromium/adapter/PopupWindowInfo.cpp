/*
 * Reads window.open features by name and lays them over the popup defaults that SetAsPopup sets.
 * Position and size are handled apart, so a page may give one and keep the default of the other.
 */
#include "cef/chromium/adapter/PopupWindowInfo.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "win32/Windows.h"

namespace lumeno::cef::chromium {
namespace {

// Far beyond any screen, yet far from overflowing the window layer's arithmetic.
constexpr int kLimit = 100000;

// Changes ASCII letters only and does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` is `lowerName` in any case.
bool SameName(std::string_view text, std::string_view lowerName) {
    if (text.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Lower(text[i]) != lowerName[i]) return false;
    }
    return true;
}

// The value of the feature `name` ("name=123").
std::optional<int> Feature(const PopupFeatures& features, std::string_view name) {
    for (const std::string& feature : features.features) {
        const auto equals = feature.find('=');
        // A feature without "=" has no value to read and is passed over.
        if (equals == feature.npos ||
            !SameName(std::string_view(feature).substr(0, equals), name)) {
            continue;
        }
        const char* begin = feature.data() + equals + 1;
        const char* end = feature.data() + feature.size();
        int value = 0;
        const auto [at, error] = std::from_chars(begin, end, value);
        // The number must fill the whole value: "300px" stops early and an empty value fails to
        // parse. The first feature of the right name decides, so a bad one gives nothing even if a
        // good one follows.
        if (error != std::errc() || at != end || value < -kLimit || value > kLimit) return {};
        return value;
    }
    return {};
}

}  // namespace

CefWindowInfo PopupWindowInfo::For(const PopupFeatures& features) {
    CefWindowInfo info;
    info.SetAsPopup(nullptr, CefString());
    const auto left = Feature(features, "left");
    const auto top = Feature(features, "top");
    // One coordinate is enough to place the window; the other then becomes 0 instead of the
    // default.
    if (left || top) {
        info.x = left.value_or(0);
        info.y = top.value_or(0);
    }
    const auto width = Feature(features, "width");
    const auto height = Feature(features, "height");
    // Size needs both values, each above zero; a width alone changes nothing.
    if (width && height && *width > 0 && *height > 0) {
        RECT frame{0, 0, *width, *height};
        // The rectangle grows outwards from the page area, so left and top turn negative. With a
        // frame 8 wide on each side, a page 400 wide gives -8 to 408, a window width of 416. FALSE
        // means there is no menu bar to add.
        AdjustWindowRectEx(&frame, info.style, FALSE, info.ex_style);
        info.width = frame.right - frame.left;
        info.height = frame.bottom - frame.top;
    }
    return info;
}

}  // namespace lumeno::cef::chromium
