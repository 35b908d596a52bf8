// The origin of a web address — scheme, host and port — as pages are judged by it.
//
// Parse reads "scheme://[userinfo@]host[:port][/…|?…|#…]": the scheme and host compared
// without regard to ASCII case (kept in lower case), the port as given or the scheme's
// default (http and ws 80, https and wss 443). Anything else — no "//" after the scheme,
// an empty host, a port that is not 1 to 5 digits up to 65535, a scheme with no default
// and no port — is no web origin (about:blank, data:, file:///…).
//
// Thread: any; plain values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct WebOrigin {
    std::u16string scheme;
    std::u16string host;
    int port = 0;

    bool operator==(const WebOrigin&) const = default;

    static std::optional<WebOrigin> Parse(std::u16string_view address);
};

// Whether `address` is an absolute web address whose scheme is HTTP or HTTPS.
bool IsHttpAddress(std::u16string_view address);
