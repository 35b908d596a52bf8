// Icon 128, the program's icon: the tray icon, the controller's window class and engine
// popups carry it. A 16 by 16 picture: a blue disc with a white "L".
#include "win32/Windows.h"

namespace {

constexpr int kSize = 16;
constexpr std::uint32_t kBackground = 0xFFFFFF;
constexpr std::uint32_t kDisc = 0x1E88E5;
constexpr std::uint32_t kLetter = 0xFFFFFF;

bool InDisc(int x, int y) {
    const int dx = 2 * x + 1 - kSize;
    const int dy = 2 * y + 1 - kSize;
    return dx * dx + dy * dy <= kSize * kSize;
}

bool InLetter(int x, int y) {
    const bool stem = x >= 5 && x <= 6 && y >= 4 && y <= 11;
    const bool foot = x >= 5 && x <= 10 && y >= 10 && y <= 11;
    return stem || foot;
}

lumeno::win32::Bitmap Picture() {
    lumeno::win32::Bitmap picture{kSize, kSize, {}};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            picture.pixels.push_back(InLetter(x, y) ? kLetter : InDisc(x, y) ? kDisc : kBackground);
        }
    }
    return picture;
}

const lumeno::win32::ResourceRegistration icon([](lumeno::win32::ResourceTable& table) {
    table.AddIcon(128, Picture());
});

}  // namespace
