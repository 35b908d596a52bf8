#include "app/CommandLinePacket.h"

#include <algorithm>

// Turns the first command-line argument into an open request.
bool FillCommandPacket(std::u16string_view commandLine, PacketText& packet) {
    if (commandLine.empty()) return true;
    const std::size_t exe = commandLine.find(u".exe");
    if (exe == std::u16string_view::npos) return false;

    // For "a.exe" the start would be 6 in a text of 5, and substr throws past the end, so it is
    // clamped.
    std::u16string_view rest = commandLine.substr(std::min(exe + 5, commandLine.size()));
    const std::size_t start = rest.find_first_not_of(u' ');
    if (start == std::u16string_view::npos) return true;
    rest.remove_prefix(start);
    const std::u16string_view token = rest.substr(0, rest.find(u' '));

    packet.SetNumber(u"GBN", 9000);
    packet.SetNumber(u"CMD", 51);
    packet.SetValue(u"URI", token);
    return true;
}
