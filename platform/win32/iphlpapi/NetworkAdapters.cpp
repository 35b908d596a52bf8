/*
 * Gives the adapter list either from an override or from getifaddrs. The host's entries come one
 * per address, so they are gathered by interface name: link-layer entries decide which adapters
 * exist, then IPv4 entries are attached to them. The override is shared state behind a mutex, and
 * callers receive copies.
 */
#include "win32/iphlpapi/NetworkAdapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace lumeno::win32::iphlpapi {
namespace {

std::mutex overrideLock;
// Guarded by overrideLock. An empty list still counts as set: List() then returns no adapters
// instead of asking the host.
std::optional<std::vector<NetworkAdapter>> overridden;

std::string Dotted(const sockaddr* address) {
    char text[INET_ADDRSTRLEN] = {};
    if (address == nullptr) return "0.0.0.0";
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

bool IsHardwareAddress(const sockaddr_ll& link) {
    const auto* begin = link.sll_addr;
    return link.sll_halen > 0 &&
           std::any_of(begin, begin + link.sll_halen, [](unsigned char b) { return b != 0; });
}

// Returns an empty list when getifaddrs fails, which GetAdaptersInfo reports as ERROR_NO_DATA.
std::vector<NetworkAdapter> FromHost() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::map<std::string, NetworkAdapter> byName;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
        if (entry->ifa_addr->sa_family != AF_PACKET) continue;
        const auto& link = *reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (!IsHardwareAddress(link)) continue;
        NetworkAdapter& adapter = byName[entry->ifa_name];
        adapter.name = entry->ifa_name;
        adapter.hardwareAddress.assign(link.sll_addr, link.sll_addr + link.sll_halen);
        adapter.index = static_cast<unsigned>(link.sll_ifindex);
        adapter.ethernet = link.sll_hatype == ARPHRD_ETHER;
    }
    // Needs its own pass after the first, because an adapter must already be in byName before its
    // addresses can be attached. Addresses of interfaces left out above, loopback among them, find
    // no match and are dropped.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        auto it = byName.find(entry->ifa_name);
        if (it == byName.end()) continue;
        it->second.addresses.push_back({Dotted(entry->ifa_addr), Dotted(entry->ifa_netmask)});
    }
    // Names and addresses have been copied into strings and vectors by now, so nothing refers to
    // the freed list.
    freeifaddrs(list);
    std::vector<NetworkAdapter> adapters;
    for (auto& [name, adapter] : byName) adapters.push_back(std::move(adapter));
    // The map yields adapters by name, so index order has to be restored here.
    std::sort(adapters.begin(), adapters.end(),
              [](const NetworkAdapter& a, const NetworkAdapter& b) { return a.index < b.index; });
    return adapters;
}

}  // namespace

std::vector<NetworkAdapter> NetworkAdapters::List() {
    {
        // The lock covers only the check and the copy; the host is queried after it is released.
        std::lock_guard guard(overrideLock);
        if (overridden) return *overridden;
    }
    return FromHost();
}

void NetworkAdapters::Override(std::optional<std::vector<NetworkAdapter>> adapters) {
    std::lock_guard guard(overrideLock);
    overridden = std::move(adapters);
}

}  // namespace lumeno::win32::iphlpapi
