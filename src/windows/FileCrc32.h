// The CRC-32 of a file, for the update check that compares an installed program with
// the checksum its page expects.
//
// Thread: any thread; no shared state.
#pragma once

#include "win32/Windows.h"

// Computes the CRC-32 (ISO-HDLC / IEEE 802.3: reflected polynomial 0xEDB88320, initial
// value and final complement 0xFFFFFFFF) of the file at `path`, reading it in blocks of
// 4096 bytes. Returns ERROR_SUCCESS, or the error code of a failed open (2 for a missing
// file). `crc` gets the checksum; 0 when the file could not be opened (and for an empty
// file). A read that fails part way ends the sum there and still returns ERROR_SUCCESS.
DWORD FileCrc32(LPCWSTR path, DWORD& crc);
