/*
 * Builds the tray menu from a resource and the account list. Show adds one item per account, with
 * its identifier from CommandOf and its label from TextOf, and frees the menu after it closes.
 */
#include "notify/TrayMenu.h"

#include <array>

namespace {

// The brokerages the trading program trades with, by broker code; code 4 is the
// simulated-trading account.
constexpr std::array<const char16_t*, 9> kBrokerLabels = {
    u"가온증권", u"나래증권", u"다솜증권", u"라온증권", u"모의투자",
    u"바른증권", u"새솔증권", u"아라증권", u"자람증권",
};

std::u16string Decimal(int number) {
    std::u16string text;
    for (char c : std::to_string(number)) text.push_back(static_cast<char16_t>(c));
    return text;
}

}  // namespace

UINT_PTR TrayMenu::CommandOf(const Account& account) {
    // Broker 3, number 2 gives key 32 and command 1032. Commands stay distinct only while the
    // number is a single digit.
    const long long key = static_cast<long long>(account.brokerCode) * 10 + account.number;
    return static_cast<UINT_PTR>(kFirstAccountCommand + key);
}

std::u16string TrayMenu::TextOf(const Account& account) {
    // Keeps the index inside the table; Show still adds an item for such an account, with empty
    // text.
    if (account.brokerCode < 0 || account.brokerCode >= static_cast<int>(kBrokerLabels.size())) {
        return u"";
    }
    return kBrokerLabels[account.brokerCode] + (u" (" + Decimal(account.number) + u")");
}

void TrayMenu::Show(HWND owner, POINT at, const std::vector<Account>& accounts) {
    HMENU menu = LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kResource));
    if (menu == nullptr) return;
    // The popup belongs to the loaded menu, so destroying that menu frees both.
    HMENU popup = GetSubMenu(menu, 0);
    if (popup != nullptr) {
        for (const Account& account : accounts) {
            AppendMenuW(popup, MF_STRING, CommandOf(account), TextOf(account).c_str());
        }
        TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
    }
    DestroyMenu(menu);
}
