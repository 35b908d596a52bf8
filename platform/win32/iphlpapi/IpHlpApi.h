// IP Helper: the machine's network adapters, as GetAdaptersInfo lists them.
//
// The adapters are the host's interfaces that have a hardware address (not all zeros),
// the loopback interface left out, in interface-index order; AdapterName and Description
// are the interface's name, Type is MIB_IF_TYPE_ETHERNET for Ethernet-like interfaces and
// MIB_IF_TYPE_OTHER otherwise, IpAddressList holds the interface's IPv4 addresses
// ("0.0.0.0" when it has none; the further ones stand after the adapter records in the
// buffer, as on Windows). Gateway, DHCP and WINS entries are left empty. Tests replace
// the list (NetworkAdapters.h).
//
// Thread: any.
#pragma once

#include <ctime>

#include "win32/WinTypes.h"

// The results of GetAdaptersInfo that WinError.h does not name yet.
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
inline constexpr DWORD ERROR_NO_DATA = 232;

inline constexpr int MAX_ADAPTER_NAME_LENGTH = 256;
inline constexpr int MAX_ADAPTER_DESCRIPTION_LENGTH = 128;
inline constexpr int MAX_ADAPTER_ADDRESS_LENGTH = 8;

inline constexpr UINT MIB_IF_TYPE_OTHER = 1;
inline constexpr UINT MIB_IF_TYPE_ETHERNET = 6;

struct IP_ADDRESS_STRING {
    char String[16];
};
using IP_MASK_STRING = IP_ADDRESS_STRING;

struct IP_ADDR_STRING {
    IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
};
using PIP_ADDR_STRING = IP_ADDR_STRING*;

struct IP_ADAPTER_INFO {
    IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    PIP_ADDR_STRING CurrentIpAddress;
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    std::time_t LeaseObtained;
    std::time_t LeaseExpires;
};
using PIP_ADAPTER_INFO = IP_ADAPTER_INFO*;

// Fills `AdapterInfo` (*SizePointer bytes, pointer-aligned) with the adapter records
// chained by Next. ERROR_BUFFER_OVERFLOW with the size needed in *SizePointer when it is
// too small (or null), ERROR_NO_DATA without adapters, ERROR_INVALID_PARAMETER without
// SizePointer.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, ULONG* SizePointer);
