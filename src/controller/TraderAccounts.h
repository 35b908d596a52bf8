// The accounts of a member data packet: its SEQ5V list of broker codes and NTHS list of
// instance numbers, walked together.
//
// Both lists are split at "," with empty items skipped (a run of commas is one
// separator). Each broker item gives one account; its number is the number list's item at
// the same place, or 0 when that list is shorter. Items are read as decimal integers as
// _wtoi reads them: leading blanks skipped, an optional sign, digits up to the first
// other character, 0 without digits, held to the 32-bit range. Pairs that occur again are
// given again (the caller keeps the first).
#pragma once

#include <string_view>
#include <utility>
#include <vector>

// (broker code, instance number) pairs.
std::vector<std::pair<int, int>> ReadTraderAccounts(std::u16string_view brokers,
                                                    std::u16string_view numbers);
