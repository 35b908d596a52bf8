// The machine's network adapters as the host knows them, for GetAdaptersInfo; tests put a
// list of their own in place.
//
// Thread: any.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lumeno::win32::iphlpapi {

struct NetworkAdapter {
    struct Ipv4 {
        std::string address;  // dotted
        std::string mask;
    };
    std::string name;
    std::vector<unsigned char> hardwareAddress;
    unsigned index = 0;
    bool ethernet = true;
    std::vector<Ipv4> addresses;
};

class NetworkAdapters {
public:
    // The interfaces with a hardware address that is not all zeros, loopback left out,
    // by interface index; or the list a test put in place.
    static std::vector<NetworkAdapter> List();
    // Tests: the list List() gives from now on; nullopt goes back to the host's.
    static void Override(std::optional<std::vector<NetworkAdapter>> adapters);
};

}  // namespace lumeno::win32::iphlpapi
