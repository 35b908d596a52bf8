// The machine's identity, with which the session logs in: the hardware address of the
// first network adapter GetAdaptersInfo lists, as "%02X.%02X.%02X.%02X.%02X.%02X"
// (00.1A.2B.3C.4D.5E), or "Error : %d " (the trailing blank included) with the call's
// error when the list cannot be read — also when more adapters exist than the five records
// the list is read into (error 111, ERROR_BUFFER_OVERFLOW) and when there is none (232).
//
// Thread: any.
#pragma once

#include <string>

std::u16string GetMachineId();
