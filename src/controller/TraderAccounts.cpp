#include "controller/TraderAccounts.h"

#include <algorithm>
#include <climits>

namespace {

// The items of a comma-separated list, empty ones left out.
std::vector<std::u16string_view> Items(std::u16string_view list) {
    std::vector<std::u16string_view> items;
    while (!list.empty()) {
        const std::size_t comma = std::min(list.find(u','), list.size());
        if (comma > 0) items.push_back(list.substr(0, comma));
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    return items;
}

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int ReadDecimal(std::u16string_view item) {
    std::size_t i = 0;
    while (i < item.size() && IsBlank(item[i])) ++i;
    bool negative = false;
    if (i < item.size() && (item[i] == u'+' || item[i] == u'-')) negative = item[i++] == u'-';
    long long value = 0;
    for (; i < item.size() && item[i] >= u'0' && item[i] <= u'9'; ++i) {
        value = std::min(value * 10 + (item[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) return static_cast<int>(-value);
    return static_cast<int>(std::min(value, static_cast<long long>(INT_MAX)));
}

}  // namespace

std::vector<std::pair<int, int>> ReadTraderAccounts(std::u16string_view brokers,
                                                    std::u16string_view numbers) {
    const std::vector<std::u16string_view> brokerItems = Items(brokers);
    const std::vector<std::u16string_view> numberItems = Items(numbers);
    std::vector<std::pair<int, int>> accounts;
    for (std::size_t i = 0; i < brokerItems.size(); ++i) {
        accounts.emplace_back(ReadDecimal(brokerItems[i]),
                              i < numberItems.size() ? ReadDecimal(numberItems[i]) : 0);
    }
    return accounts;
}
