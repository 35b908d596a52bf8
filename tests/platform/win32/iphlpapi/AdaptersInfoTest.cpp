// GetAdaptersInfo: the records from the adapter list, the buffer-size rules, and the
// machine's own adapters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win32/Windows.h"
#include "win32/iphlpapi/NetworkAdapters.h"

namespace {

using lumeno::win32::iphlpapi::NetworkAdapter;
using lumeno::win32::iphlpapi::NetworkAdapters;

// Builds an adapter whose hardware address differs from the others' only in its last byte. Without
// `addresses` it has no IPv4 address at all.
NetworkAdapter Adapter(const char* name, unsigned index, unsigned char last,
                       std::vector<NetworkAdapter::Ipv4> addresses = {}) {
    return NetworkAdapter{
        name, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last}, index, true, std::move(addresses)};
}

class AdaptersInfoTest : public ::testing::Test {
protected:
    // The override is static, so it outlives the test that set it. Dropping it here lets the test
    // of the machine's own adapters see the real list, whatever ran before.
    void TearDown() override { NetworkAdapters::Override(std::nullopt); }
    // An aligned buffer of `records` adapter records.
    static std::vector<IP_ADAPTER_INFO> Records(size_t records) {
        return std::vector<IP_ADAPTER_INFO>(records);
    }
};

TEST_F(AdaptersInfoTest, ListsTheAdaptersChainedInOrder) {
    NetworkAdapters::Override(std::vector<NetworkAdapter>{
        Adapter("eth0", 2, 0x5E, {{"192.168.1.20", "255.255.255.0"}}), Adapter("wlan0", 3, 0x5F)});
    auto records = Records(2);
    ULONG size = static_cast<ULONG>(records.size() * sizeof(IP_ADAPTER_INFO));
    ASSERT_EQ(GetAdaptersInfo(records.data(), &size), ERROR_SUCCESS);

    const IP_ADAPTER_INFO& first = records[0];
    EXPECT_STREQ(first.AdapterName, "eth0");
    EXPECT_STREQ(first.Description, "eth0");
    EXPECT_EQ(first.Index, 2u);
    EXPECT_EQ(first.Type, MIB_IF_TYPE_ETHERNET);
    EXPECT_EQ(first.AddressLength, 6u);
    EXPECT_EQ(std::memcmp(first.Address, "\x00\x1A\x2B\x3C\x4D\x5E", 6), 0);
    EXPECT_STREQ(first.IpAddressList.IpAddress.String, "192.168.1.20");
    EXPECT_STREQ(first.IpAddressList.IpMask.String, "255.255.255.0");
    EXPECT_EQ(first.IpAddressList.Next, nullptr);
    // The chain must lead to the next element of the caller's own array, so the records lie back
    // to back in the buffer.
    ASSERT_EQ(first.Next, &records[1]);
    EXPECT_STREQ(first.Next->AdapterName, "wlan0");
    EXPECT_STREQ(first.Next->IpAddressList.IpAddress.String, "0.0.0.0");
    EXPECT_EQ(first.Next->Next, nullptr);
}

TEST_F(AdaptersInfoTest, FurtherAddressesFollowTheRecords) {
    NetworkAdapters::Override(std::vector<NetworkAdapter>{Adapter(
        "eth0", 2, 1,
        {{"10.0.0.1", "255.0.0.0"}, {"10.0.0.2", "255.0.0.0"}, {"10.0.0.3", "255.0.0.0"}})});
    ULONG size = 0;
    ASSERT_EQ(GetAdaptersInfo(nullptr, &size), ERROR_BUFFER_OVERFLOW);
    // The first address sits inside the adapter record itself, so three addresses need only two
    // extra nodes.
    EXPECT_EQ(size, sizeof(IP_ADAPTER_INFO) + 2 * sizeof(IP_ADDR_STRING));
    // `size` keeps the exact figure from the query above, so the call must manage with that and
    // not with the larger room of the vector.
    std::vector<IP_ADAPTER_INFO> records(2);  // room enough, aligned
    ASSERT_EQ(GetAdaptersInfo(records.data(), &size), ERROR_SUCCESS);
    const IP_ADDR_STRING* address = &records[0].IpAddressList;
    std::vector<std::string> listed;
    for (; address != nullptr; address = address->Next) listed.push_back(address->IpAddress.String);
    EXPECT_EQ(listed, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
}

TEST_F(AdaptersInfoTest, ABufferTooSmallIsToldTheSizeNeeded) {
    struct Case {
        size_t adapters;
        size_t roomFor;
        DWORD result;
    };
    // With six adapters and room for five, the call fails and asks for six records. With no
    // adapters the answer is ERROR_NO_DATA, however much room there is.
    const Case cases[] = {
        {1, 1, ERROR_SUCCESS},         {5, 5, ERROR_SUCCESS}, {6, 5, ERROR_BUFFER_OVERFLOW},
        {2, 1, ERROR_BUFFER_OVERFLOW}, {0, 5, ERROR_NO_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapters);
        std::vector<NetworkAdapter> adapters;
        for (size_t i = 0; i < c.adapters; ++i) {
            adapters.push_back(
                Adapter("eth", static_cast<unsigned>(i + 1), static_cast<unsigned char>(i)));
        }
        NetworkAdapters::Override(adapters);
        auto records = Records(c.roomFor);
        // The pattern shows whether a refused call wrote to the buffer: its first byte must still
        // be 0x55 afterwards.
        std::memset(records.data(), 0x55, records.size() * sizeof(IP_ADAPTER_INFO));
        ULONG size = static_cast<ULONG>(records.size() * sizeof(IP_ADAPTER_INFO));
        EXPECT_EQ(GetAdaptersInfo(records.data(), &size), c.result);
        if (c.result == ERROR_BUFFER_OVERFLOW) {
            EXPECT_EQ(size, c.adapters * sizeof(IP_ADAPTER_INFO));
            EXPECT_EQ(reinterpret_cast<const unsigned char*>(records.data())[0], 0x55);
        }
    }
    // The empty list of the last case is still in force, so a missing size pointer is reported
    // ahead of ERROR_NO_DATA.
    EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(AdaptersInfoTest, TheMachinesAdaptersHaveHardwareAddressesAndNoLoopback) {
    ULONG size = 0;
    const DWORD first = GetAdaptersInfo(nullptr, &size);
    if (first == ERROR_NO_DATA) GTEST_SKIP() << "no adapter with a hardware address here";
    ASSERT_EQ(first, ERROR_BUFFER_OVERFLOW);
    // The size may include extra address nodes and so be no multiple of a record. The division
    // rounds down and the added record covers the rest: one adapter with three addresses gives 1 +
    // 1 = 2 records.
    std::vector<IP_ADAPTER_INFO> records(size / sizeof(IP_ADAPTER_INFO) + 1);
    ASSERT_EQ(GetAdaptersInfo(records.data(), &size), ERROR_SUCCESS);
    for (const IP_ADAPTER_INFO* a = records.data(); a != nullptr; a = a->Next) {
        SCOPED_TRACE(a->AdapterName);
        EXPECT_STRNE(a->AdapterName, "lo");
        EXPECT_GT(a->AddressLength, 0u);
        bool nonZero = false;
        // One non-zero byte is enough; an address of length 0 would leave the flag false.
        for (UINT i = 0; i < a->AddressLength; ++i) nonZero |= a->Address[i] != 0;
        EXPECT_TRUE(nonZero);
    }
}

}  // namespace
