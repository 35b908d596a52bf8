// The command packet from the program's command line: the first argument after the
// executable's path becomes a request to open that address in the main chat page.
//
// Thread: pure function.
#pragma once

#include <string_view>

#include "packet/PacketText.h"

// An empty `commandLine` leaves `packet` as it is (true). Otherwise the line must hold
// ".exe" (exactly, in that case), else the result is false. The token taken is the first
// one delimited by blanks, leading blanks skipped, that starts 5 characters after the
// first ".exe" begins (past ".exe" and the quote or blank after it); when it is not empty,
// `packet` gets GBN 9000, CMD 51 and URI the token, in that order.
bool FillCommandPacket(std::u16string_view commandLine, PacketText& packet);
