/*
 * Packs a lookup's answer into one caller-supplied buffer in two passes. The first reserves an
 * offset for each piece and yields the total size; the second, run only if that fits, copies the
 * data and turns offsets into pointers.
 */
#include "win32/ws2_32/HostEntryLayout.h"

#include <cstring>
#include <vector>

#include "win32/ws2_32/WinSock2.h"

namespace lumeno::win32::ws2_32 {
namespace {

void StorePointer(char* buffer, size_t at, const void* pointer) {
    std::memcpy(buffer + at, &pointer, sizeof pointer);
}

}  // namespace

int WriteHostEntry(const HostAddresses& host, char* buffer, int length) {
    // Every piece's offset first; they become pointers once the whole entry is known to fit.
    size_t size = 0;
    // Hands out consecutive offsets without padding, so the pointer-aligned pieces must be taken
    // first. With 8-byte pointers and a 32-byte hostent, one address, no alias and the name "a.b"
    // give offsets 0, 32, 40, 56 and 60, and a size of 64.
    auto take = [&size](size_t bytes) {
        const size_t at = size;
        size += bytes;
        return at;
    };
    const size_t entryAt = take(sizeof(hostent));
    const size_t aliasesAt = take((host.aliases.size() + 1) * sizeof(char*));
    const size_t addressListAt = take((host.addresses.size() + 1) * sizeof(char*));
    const size_t addressesAt = take(host.addresses.size() * 4);
    const size_t nameAt = take(host.name.size() + 1);
    std::vector<size_t> aliasAt;
    for (const std::string& alias : host.aliases) aliasAt.push_back(take(alias.size() + 1));

    const int needed = static_cast<int>(size);
    // A null buffer is allowed and just asks for the size.
    if (buffer == nullptr || length < needed) return needed;

    std::memcpy(buffer + nameAt, host.name.c_str(), host.name.size() + 1);
    for (size_t i = 0; i < host.aliases.size(); ++i) {
        std::memcpy(buffer + aliasAt[i], host.aliases[i].c_str(), host.aliases[i].size() + 1);
        StorePointer(buffer, aliasesAt + i * sizeof(char*), buffer + aliasAt[i]);
    }
    StorePointer(buffer, aliasesAt + host.aliases.size() * sizeof(char*), nullptr);
    for (size_t i = 0; i < host.addresses.size(); ++i) {
        std::memcpy(buffer + addressesAt + i * 4, host.addresses[i].data(), 4);
        StorePointer(buffer, addressListAt + i * sizeof(char*), buffer + addressesAt + i * 4);
    }
    StorePointer(buffer, addressListAt + host.addresses.size() * sizeof(char*), nullptr);

    // The pointers hold addresses inside this buffer, so the entry is valid only while the buffer
    // stays where it is; moving the bytes elsewhere would leave them pointing to the old place.
    hostent entry{};
    entry.h_name = buffer + nameAt;
    entry.h_aliases = reinterpret_cast<char**>(buffer + aliasesAt);
    entry.h_addrtype = AF_INET;
    entry.h_length = 4;
    entry.h_addr_list = reinterpret_cast<char**>(buffer + addressListAt);
    std::memcpy(buffer + entryAt, &entry, sizeof entry);
    return needed;
}

}  // namespace lumeno::win32::ws2_32
