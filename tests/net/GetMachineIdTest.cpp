// The machine identity from the adapter list: the first adapter's hardware address, or
// the error text when the list cannot be read into five records.
#include <gtest/gtest.h>

#include "net/GetMachineId.h"
#include "win32/Windows.h"
#include "win32/iphlpapi/NetworkAdapters.h"

namespace {

using lumeno::win32::iphlpapi::NetworkAdapter;
using lumeno::win32::iphlpapi::NetworkAdapters;

// Builds an adapter that differs from the others only in its hardware address and in how many IPv4
// entries it carries; a second entry makes the list need more room.
NetworkAdapter Adapter(std::vector<unsigned char> address, size_t ipv4Addresses = 1) {
    NetworkAdapter adapter{"eth", std::move(address), 2, true, {}};
    for (size_t i = 0; i < ipv4Addresses; ++i)
        adapter.addresses.push_back({"10.0.0.1", "255.0.0.0"});
    return adapter;
}

class GetMachineIdTest : public ::testing::Test {
protected:
    // Removes the substitute list even after a failed test, so OnThisMachine reads the real
    // adapters.
    void TearDown() override { NetworkAdapters::Override(std::nullopt); }
};

TEST_F(GetMachineIdTest, IsTheFirstAdaptersAddressOrTheError) {
    struct Case {
        const char* name;
        std::vector<NetworkAdapter> adapters;
        std::u16string identity;
    };
    const NetworkAdapter first = Adapter({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    const NetworkAdapter other = Adapter({0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54});
    // Room for five records decides the outcome: five adapters with one address each fit, while a
    // sixth adapter or a second address on each of five gives 111. An empty list gives 232. The
    // second case puts the other adapter first to show that list order picks the identity.
    const Case cases[] = {
        {"one adapter", {first}, u"00.1A.2B.3C.4D.5E"},
        {"upper-case digits", {other, first}, u"FE.DC.BA.98.76.54"},
        {"five adapters fit", {first, other, other, other, other}, u"00.1A.2B.3C.4D.5E"},
        {"six do not", {first, other, other, other, other, other}, u"Error : 111 "},
        {"nor five with a second address each",
         {Adapter({1, 2, 3, 4, 5, 6}, 2), Adapter({1}, 2), Adapter({2}, 2), Adapter({3}, 2),
          Adapter({4}, 2)},
         u"Error : 111 "},
        {"none", {}, u"Error : 232 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkAdapters::Override(c.adapters);
        EXPECT_EQ(GetMachineId(), c.identity);
    }
}

TEST_F(GetMachineIdTest, OnThisMachine) {
    const std::u16string identity = GetMachineId();
    // Six two-digit groups, or the error text when the machine has no such adapter.
    if (identity.rfind(u"Error : ", 0) == 0) {
        EXPECT_TRUE(identity == u"Error : 232 " || identity == u"Error : 111 ");
    } else {
        // Six groups of two digits and five dots make 17 characters, with the dots at 2, 5, 8, 11
        // and 14.
        ASSERT_EQ(identity.size(), 17u);
        for (size_t i = 2; i < identity.size(); i += 3) EXPECT_EQ(identity[i], u'.');
    }
}

}  // namespace
