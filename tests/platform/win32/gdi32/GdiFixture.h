// A memory context on a white bitmap of its own, and readers of what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "win32/Windows.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"

namespace lumeno::win32::testing {

class GdiTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 120;

    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        previous = SelectObject(dc, bitmap);
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }

    // The pixel as 0x00RRGGBB.
    std::uint32_t At(int x, int y) const {
        GdiLock lock;
        return GdiObjects::Instance().FindBitmap(bitmap)->At(x, y);
    }
    bool IsInk(int x, int y) const { return At(x, y) != 0xFFFFFF; }
    // The smallest rectangle holding every pixel that is not white (empty when none).
    RECT InkBounds() const {
        RECT r{kWidth, kHeight, 0, 0};
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!IsInk(x, y)) continue;
                r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y),
                     std::max<LONG>(r.right, x + 1), std::max<LONG>(r.bottom, y + 1)};
            }
        }
        return r.right == 0 ? RECT{} : r;
    }
    // The picture's pixels, for comparing two drawings.
    std::vector<std::uint32_t> Pixels() const {
        GdiLock lock;
        return GdiObjects::Instance().FindBitmap(bitmap)->pixels;
    }
    void Clear() {
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    HFONT Font(int height, const char16_t* face = u"Malgun Gothic") {
        HFONT font =
            CreateFontW(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        fonts.push_back(font);
        return font;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    std::vector<HFONT> fonts;
};

}  // namespace lumeno::win32::testing
