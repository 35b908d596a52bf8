// The program's menus, bitmaps and sound as the system loads them.
#include <gtest/gtest.h>

#include <set>

#include "win32/Windows.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/MenuTable.h"
#include "win32/win32u/ScopedVirtualClock.h"
#include "win32/win32u/UserLock.h"

namespace {

TEST(Resources, MenuTrayHoldsTheFourItemsWithTheirSeparators) {
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(312));
    ASSERT_NE(menu, nullptr);
    // The loaded menu is only the outer bar; the tray popup is its first entry.
    HMENU tray = GetSubMenu(menu, 0);
    ASSERT_NE(tray, nullptr);
    struct Item {
        UINT id;
        std::u16string text;
    };
    // Id 0 with empty text stands for a separator, and the flag check in the loop relies on that.
    const Item expected[] = {
        {32776, u"숨기기"}, {32781, u"새로고침"}, {0, u""}, {32773, u"종료"}, {0, u""}};
    ASSERT_EQ(GetMenuItemCount(tray), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetMenuItemID(tray, i), expected[i].id) << i;
        // The item pointer leads into the shared menu table, so the lock is held until the last
        // read of it at the end of the round.
        lumeno::win32::UserLock lock;
        const auto* item =
            lumeno::win32::MenuTable::Instance().Item(tray, static_cast<UINT>(i), true);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, expected[i].text) << i;
        EXPECT_EQ((item->flags & MF_SEPARATOR) != 0, expected[i].id == 0) << i;
    }
    EXPECT_TRUE(DestroyMenu(menu));
}

TEST(Resources, TheEightAlertBitmapsAre29By29AndAllDifferent) {
    // Equal pictures collapse into one entry of the set, so eight entries at the end prove that
    // all eight differ.
    std::set<std::vector<std::uint32_t>> pictures;
    for (WORD id = 315; id <= 322; ++id) {
        // A width and height of 0 without LR_DEFAULTSIZE load the bitmap at its own size, so the
        // 29 by 29 below is that of the resource.
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
        ASSERT_NE(bitmap, nullptr) << id;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 29) << id;
        EXPECT_EQ(info.bmHeight, 29) << id;
        lumeno::win32::GdiLock lock;
        const auto* picture = lumeno::win32::GdiObjects::Instance().FindBitmap(bitmap);
        // Legible: the picture is not one flat colour.
        EXPECT_NE(picture->At(0, 0), picture->At(14, 14)) << id;
        // Copies the pixels into the set before the bitmap that owns them is deleted.
        pictures.insert(picture->pixels);
        DeleteObject(bitmap);
    }
    EXPECT_EQ(pictures.size(), 8u);
}

TEST(Resources, TheAlertSoundIsAShortWave) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(313), u"WAVE");
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    const DWORD size = SizeofResource(nullptr, found);
    // A plain wave header takes 44 bytes, so a larger size means there is something after it.
    ASSERT_GT(size, 44u);
    EXPECT_EQ(std::string(bytes, 4), "RIFF");
    // Bytes 4 to 7 hold the RIFF length, so the form type starts at byte 8.
    EXPECT_EQ(std::string(bytes + 8, 4), "WAVE");
    // Well under two seconds of 16-bit mono at 22050 Hz.
    EXPECT_LT(size, 2u * 22050 * 2);
    lumeno::win32::ScopedVirtualClock clock;
    EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(313), nullptr, SND_RESOURCE | SND_ASYNC));
    lumeno::win32::DesktopControl desktop;
    // An asynchronous play returns without waiting for the sound, so the check reads the desktop's
    // record of it, the latest entry being this one.
    ASSERT_FALSE(desktop.Sounds().empty());
    EXPECT_TRUE(desktop.Sounds().back().found);
    desktop.Reset();
}

}  // namespace
