// The tray menu: the items of menu 312, one entry per trading-program account with its
// command and broker label, and the chosen command reaching the owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "afx/Afx.h"
#include "notify/TrayMenu.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::win32::DesktopControl;
using lumeno::win32::MenuChoiceItem;

struct Item {
    UINT_PTR id;
    std::u16string text;
    bool separator;
    bool operator==(const Item&) const = default;
};

// gtest finds this overload by argument lookup and calls it when a comparison of item lists fails.
// The text is left out, so a failure message shows ids and separator marks.
void PrintTo(const Item& item, std::ostream* os) {
    *os << item.id << (item.separator ? " separator" : "");
}

// The list ends with a separator, so account entries appended after it stand apart from the fixed
// items. Separators are expected with id 0 and empty text.
const std::vector<Item> kResourceItems = {
    {32776, u"숨기기", false},
    {32781, u"새로고침", false},
    {0, u"", true},
    {32773, u"종료", false},
    {0, u"", true},
};

class TrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"owner", WS_POPUP, 0, 0, 10, 10,
                                   nullptr, nullptr));
    }
    void TearDown() override { desktop.Reset(); }

    // Shows the menu, chooses `choice` (0 dismisses) and returns what was shown.
    std::vector<Item> ShowAndChoose(const std::vector<TrayMenu::Account>& accounts, UINT choice) {
        // The answer is arranged before Show is called, because the menu is expected to be closed
        // again (menu.open is false below) by the time Show returns.
        if (choice != 0) {
            desktop.ChooseMenuItem(choice, 10);
        } else {
            desktop.DismissMenu(10);
        }
        const std::size_t before = desktop.PopupMenus().size();
        TrayMenu::Show(owner.GetSafeHwnd(), POINT{1800, 1050}, accounts);
        std::vector<Item> shown;
        const auto menus = desktop.PopupMenus();
        // Unless exactly one popup was added, the list stays empty, which makes the callers'
        // comparisons with the resource items fail instead of reading an older menu.
        if (menus.size() != before + 1) return shown;
        const auto& menu = menus.back();
        EXPECT_EQ(menu.at.x, 1800);
        EXPECT_EQ(menu.at.y, 1050);
        EXPECT_EQ(menu.flags, TPM_RIGHTBUTTON);
        EXPECT_FALSE(menu.open);
        for (const MenuChoiceItem& item : menu.items) {
            shown.push_back({item.id, item.text, (item.flags & MF_SEPARATOR) != 0});
        }
        return shown;
    }
    // The command posted to the owner, or 0.
    UINT PostedCommand() {
        MSG msg;
        // PeekMessageW returns at once when nothing is queued, and the filter admits WM_COMMAND
        // alone. PM_REMOVE takes the message out, so a second call in the same test cannot see the
        // first choice again.
        if (!PeekMessageW(&msg, owner.GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) return 0;
        return LOWORD(msg.wParam);
    }

    lumeno::win32::ScopedVirtualClock clock;
    DesktopControl desktop;
    CWinApp app;
    CWnd owner;
};

TEST_F(TrayMenuTest, WithoutAccountsShowsTheResourcesItemsAndPostsTheChoice) {
    EXPECT_EQ(ShowAndChoose({}, 32781), kResourceItems);
    EXPECT_EQ(PostedCommand(), 32781u);
    EXPECT_EQ(ShowAndChoose({}, 0).size(), kResourceItems.size());
    EXPECT_EQ(PostedCommand(), 0u) << "a dismissed menu posts nothing";
}

TEST_F(TrayMenuTest, AppendsOneEntryPerAccountInOrderWithItsBrokersLabel) {
    std::vector<Item> expected = kResourceItems;
    // The id is 1000 + broker code * 10 + account number: {0, 1} gives 1001, {5, 2} gives 1052 and
    // {9, 1} gives 1091, even though code 9 has no label.
    expected.push_back({1001, u"가온증권 (1)", false});
    expected.push_back({1052, u"바른증권 (2)", false});
    expected.push_back({1043, u"모의투자 (3)", false});  // the simulated-trading account
    expected.push_back({1080, u"자람증권 (0)", false});
    expected.push_back({1091, u"", false});  // no label outside the codes 0 to 8
    EXPECT_EQ(ShowAndChoose({{0, 1}, {5, 2}, {4, 3}, {8, 0}, {9, 1}}, 1052), expected);
    EXPECT_EQ(PostedCommand(), 1052u);
}

TEST_F(TrayMenuTest, EveryBrokerCodeFromZeroToEightHasItsOwnLabel) {
    std::vector<std::u16string> labels;
    for (int code = 0; code <= 8; ++code) {
        const std::u16string text = TrayMenu::TextOf({code, 7});
        // The suffix " (7)" is four units long, so a longer text has a label in front of it.
        // Stopping here also keeps the subtraction below from wrapping on a shorter text.
        ASSERT_GT(text.size(), 4u) << code;
        EXPECT_EQ(text.substr(text.size() - 4), u" (7)");
        labels.push_back(text);
        EXPECT_EQ(TrayMenu::CommandOf({code, 7}), 1000u + code * 10 + 7);
    }
    // std::unique compares neighbours only, so equal labels must first be sorted next to each
    // other. It returns the end iterator just when no two are equal.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(std::unique(labels.begin(), labels.end()), labels.end());
    EXPECT_EQ(TrayMenu::TextOf({-1, 1}), u"");
}

}  // namespace
