// Any bytes as a process's published window directory: decoding never crashes, and what
// decodes encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win32/session/WindowDirectory.h"

using lumeno::win32::WindowDirectory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto entries = WindowDirectory::Decode(bytes)) {
        if (WindowDirectory::Encode(*entries) != bytes) std::abort();
    }
    return 0;
}
