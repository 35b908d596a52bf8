// GetAdaptersInfo: the adapter records first, chained by Next, then the IPv4 address
// entries beyond each adapter's first.
#include <algorithm>
#include <cstring>
#include <string>

#include "win32/kernel32/WinError.h"
#include "win32/iphlpapi/IpHlpApi.h"
#include "win32/iphlpapi/NetworkAdapters.h"

using lumeno::win32::iphlpapi::NetworkAdapter;
using lumeno::win32::iphlpapi::NetworkAdapters;

namespace {

// Text longer than the field is cut to N - 1 characters so that the terminating NUL always fits. A
// dotted IPv4 address has at most 15 characters, so it fits String[16] whole.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

void FillAddress(IP_ADDR_STRING& entry, const NetworkAdapter::Ipv4& address) {
    CopyText(entry.IpAddress.String, address.address);
    CopyText(entry.IpMask.String, address.mask);
}

// Fills one record except for its Next links, which GetAdaptersInfo sets once it knows what
// follows.
void FillAdapter(IP_ADAPTER_INFO& info, const NetworkAdapter& adapter) {
    info.ComboIndex = adapter.index;
    info.Index = adapter.index;
    CopyText(info.AdapterName, adapter.name);
    CopyText(info.Description, adapter.name);
    // The length is clamped before the copy, since Address holds only 8 bytes; a longer hardware
    // address is cut.
    info.AddressLength = static_cast<UINT>(
        std::min<size_t>(adapter.hardwareAddress.size(), MAX_ADAPTER_ADDRESS_LENGTH));
    std::memcpy(info.Address, adapter.hardwareAddress.data(), info.AddressLength);
    info.Type = adapter.ethernet ? MIB_IF_TYPE_ETHERNET : MIB_IF_TYPE_OTHER;
    FillAddress(info.IpAddressList, adapter.addresses.empty()
                                        ? NetworkAdapter::Ipv4{"0.0.0.0", "0.0.0.0"}
                                        : adapter.addresses.front());
}

// Counts the entries that need room after the records. The first address of an adapter lives
// inside its record, so adapters with 3, 1 and 0 addresses give 2 + 0 + 0 = 2.
size_t ExtraAddresses(const std::vector<NetworkAdapter>& adapters) {
    size_t extra = 0;
    for (const NetworkAdapter& adapter : adapters) {
        if (adapter.addresses.size() > 1) extra += adapter.addresses.size() - 1;
    }
    return extra;
}

}  // namespace

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, ULONG* SizePointer) {
    if (SizePointer == nullptr) return ERROR_INVALID_PARAMETER;
    const std::vector<NetworkAdapter> adapters = NetworkAdapters::List();
    if (adapters.empty()) return ERROR_NO_DATA;
    const size_t needed = adapters.size() * sizeof(IP_ADAPTER_INFO) +
                          ExtraAddresses(adapters) * sizeof(IP_ADDR_STRING);
    // The list is read anew on each call, so a size learned from one call can be too small for the
    // next if adapters or addresses were added in between.
    if (AdapterInfo == nullptr || *SizePointer < needed) {
        *SizePointer = static_cast<ULONG>(needed);
        return ERROR_BUFFER_OVERFLOW;
    }
    // Zeroing supplies the null Next that ends each address chain, and leaves the gateway, DHCP,
    // WINS and lease fields empty.
    std::memset(AdapterInfo, 0, needed);
    // The extra entries start right behind the last record. This pointer runs on across adapters
    // and is not reset per adapter, so each one's entries follow those of the adapter before.
    auto* extra = reinterpret_cast<IP_ADDR_STRING*>(AdapterInfo + adapters.size());
    for (size_t i = 0; i < adapters.size(); ++i) {
        IP_ADAPTER_INFO& info = AdapterInfo[i];
        FillAdapter(info, adapters[i]);
        info.Next = i + 1 < adapters.size() ? &AdapterInfo[i + 1] : nullptr;
        // Tail of this adapter's address chain, beginning with the entry embedded in the record;
        // each further address is hooked on behind it, keeping the order of the list.
        IP_ADDR_STRING* last = &info.IpAddressList;
        for (size_t a = 1; a < adapters[i].addresses.size(); ++a, ++extra) {
            FillAddress(*extra, adapters[i].addresses[a]);
            last->Next = extra;
            last = extra;
        }
    }
    return ERROR_SUCCESS;
}
