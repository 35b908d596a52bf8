// The tray icon's menu: the first popup of menu 312 (hide, refresh, exit) followed by one
// entry per trading-program account, each with the command 1000 + broker code × 10 +
// instance number and the broker's label and " (number)" as its text.
//
// Thread: the UI thread. The menu is loaded, filled and destroyed for every showing.
#pragma once

#include <string>
#include <vector>

#include "afx/Afx.h"

class TrayMenu {
public:
    static constexpr WORD kResource = 312;
    static constexpr UINT kFirstAccountCommand = 1000;

    struct Account {
        int brokerCode;
        int number;
    };

    // Shows the menu at `at` (screen) with `accounts` appended, owned by `owner`, which
    // gets the chosen command as WM_COMMAND; returns when the menu has closed.
    static void Show(HWND owner, POINT at, const std::vector<Account>& accounts);

    // The account's command identifier.
    static UINT_PTR CommandOf(const Account& account);
    // "<broker label> (<number>)"; empty for a broker code without a label (outside 0–8).
    static std::u16string TextOf(const Account& account);
};
