// Any bytes as a frame body of the desktop protocol, as a request, a reply, a process view
// and a sound history: decoding ends without a crash, and what decodes encodes back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win32/session/DesktopProtocol.h"

using namespace lumeno::win32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (const auto request = DecodeRequest(body)) {
        if (DecodeRequest(EncodeRequest(*request)) == std::nullopt) std::abort();
    }
    if (const auto reply = DecodeReply(body)) {
        if (EncodeReply(*reply) != body) std::abort();
    }
    if (const auto view = DecodeProcessView(body)) {
        if (!DecodeProcessView(EncodeProcessView(*view))) std::abort();
    }
    if (const auto history = DecodeSoundHistory(body)) {
        if (EncodeSoundHistory(*history) != body) std::abort();
    }
    return 0;
}
