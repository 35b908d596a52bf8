// Any bytes as a registry hive file: parsing never crashes, and a hive that parses
// writes out a text that parses to the same hive again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "win32/advapi32/Hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const lumeno::win32::HiveParse parse = lumeno::win32::Hive::Parse(bytes);
    if (!parse.hive) return 0;
    const std::string text = parse.hive->Serialize();
    const lumeno::win32::HiveParse again = lumeno::win32::Hive::Parse(text);
    if (!again.hive || again.hive->Serialize() != text) std::abort();
    return 0;
}
