// Parses arbitrary addresses and origin lists and checks what must hold whatever the text:
// no crash or out-of-bounds read, a parsed origin has a lower-case scheme and host, a port
// in range, and an address is allowed by a list exactly when its origin is in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/PageOrigins.h"
#include "browser/WebOrigin.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

std::u16string Widen(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i) {
        // Bytes above 0xF0 pick an upper-case letter or a unit outside ASCII, so case folding
        // and non-ASCII hosts are reached too.
        const std::uint8_t b = data[i];
        text.push_back(b < 0xF0 ? static_cast<char16_t>(b) : static_cast<char16_t>(0x00C0 + b));
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = Widen(data, size);
    const std::size_t split = text.find(u'\n');
    const std::u16string address = text.substr(0, split);
    const std::u16string list = split == std::u16string::npos ? u"" : text.substr(split + 1);

    const auto origin = WebOrigin::Parse(address);
    if (origin) {
        Require(!origin->scheme.empty() && !origin->host.empty());
        Require(origin->port >= 1 && origin->port <= 65535);
        for (char16_t c : origin->scheme + origin->host) Require(!(c >= u'A' && c <= u'Z'));
        Require(WebOrigin::Parse(origin->scheme + u"://" + origin->host + u":" +
                                 [&] {
                                     const std::string port = std::to_string(origin->port);
                                     return std::u16string(port.begin(), port.end());
                                 }()) == origin);
    }
    PageOrigins origins;
    origins.AddList(list);
    bool listed = false;
    for (const WebOrigin& allowed : origins.Origins()) listed = listed || (origin && allowed == *origin);
    Require(origins.Allows(address) == listed);
    (void)IsHttpAddress(address);
    return 0;
}
