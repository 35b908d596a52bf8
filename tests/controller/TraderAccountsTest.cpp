// The accounts of member data: broker and number lists walked together, items read as
// decimal integers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "controller/TraderAccounts.h"

namespace {

using Accounts = std::vector<std::pair<int, int>>;

struct AccountsCase {
    const char* name;
    std::u16string brokers;
    std::u16string numbers;
    Accounts expected;
};

class TraderAccountsTest : public ::testing::TestWithParam<AccountsCase> {};

TEST_P(TraderAccountsTest, WalksBothListsTogether) {
    const AccountsCase& c = GetParam();
    EXPECT_EQ(ReadTraderAccounts(c.brokers, c.numbers), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TraderAccountsTest,
    ::testing::Values(AccountsCase{"Empty", u"", u"1,2", {}},
                      AccountsCase{"Pairs", u"1,5,4", u"1,2,3", {{1, 1}, {5, 2}, {4, 3}}},
                      // A shorter number list gives 0; a longer one is not read past the brokers.
                      AccountsCase{"FewerNumbers", u"1,2", u"1", {{1, 1}, {2, 0}}},
                      AccountsCase{"MoreNumbers", u"3", u"4,5,6", {{3, 4}}},
                      // Runs of commas are one separator, in either list.
                      AccountsCase{"EmptyItems", u",,1,,,2,", u"7,,,8", {{1, 7}, {2, 8}}},
                      // Repeated pairs come again: the caller keeps the first.
                      AccountsCase{"Repeated", u"1,1", u"1,1", {{1, 1}, {1, 1}}},
                      AccountsCase{"Decimal",
                                   u" 12x, -3,+4, ,abc",
                                   u"\t9 ,08,1e5",
                                   {{12, 9}, {-3, 8}, {4, 1}, {0, 0}, {0, 0}}},
                      AccountsCase{"Saturates",
                                   u"99999999999,-99999999999",
                                   u"2147483648",
                                   {{INT_MAX, INT_MAX}, {INT_MIN, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
