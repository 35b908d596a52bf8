/*
 * Reduces an address to scheme, host and port, so that two addresses can be compared as plain
 * values. Parse cuts the text from left to right and gives up with nullopt at the first part that
 * does not fit. IsHttpAddress builds on Parse, so a malformed address is not HTTP either.
 */
#include "browser/WebOrigin.h"

namespace {

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsSchemeCharacter(char16_t c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.';
}

std::u16string Lowered(std::u16string_view text) {
    std::u16string lowered(text);
    for (char16_t& c : lowered) c = LowerAscii(c);
    return lowered;
}

int DefaultPort(std::u16string_view scheme) {
    if (scheme == u"http" || scheme == u"ws") return 80;
    if (scheme == u"https" || scheme == u"wss") return 443;
    return -1;
}

// "", or 1 to 5 digits up to 65535; -1 when it is neither, 0 for "".
int ParsePort(std::u16string_view digits) {
    // 0 is free to mean "no port given" because a written port 0 is refused by the range test at
    // the end.
    if (digits.empty()) return 0;
    // Five digits make 99999 at most, so the sum cannot overflow before the range test.
    if (digits.size() > 5) return -1;
    int port = 0;
    for (char16_t c : digits) {
        if (!IsAsciiDigit(c)) return -1;
        port = port * 10 + (c - u'0');
    }
    return (port >= 1 && port <= 65535) ? port : -1;
}

}  // namespace

std::optional<WebOrigin> WebOrigin::Parse(std::u16string_view address) {
    const std::size_t colon = address.find(u':');
    if (colon == std::u16string_view::npos || colon == 0 || !IsAsciiLetter(address[0])) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < colon; ++i) {
        if (!IsSchemeCharacter(address[i])) return std::nullopt;
    }
    if (address.substr(colon + 1, 2) != u"//") return std::nullopt;

    WebOrigin origin;
    origin.scheme = Lowered(address.substr(0, colon));
    std::u16string_view authority = address.substr(colon + 3);
    // A backslash ends the authority just as a slash does, which is how browsers read it in HTTP
    // addresses.
    authority = authority.substr(0, authority.find_first_of(u"/?#\\"));
    // The last @ counts: in "a@b@host" the host is what follows the second one.
    if (const std::size_t at = authority.rfind(u'@'); at != std::u16string_view::npos) {
        authority.remove_prefix(at + 1);
    }

    std::u16string_view host = authority;
    std::u16string_view port;
    if (!authority.empty() && authority.front() == u'[') {
        const std::size_t close = authority.find(u']');
        if (close == std::u16string_view::npos) return std::nullopt;
        // The brackets stay in the host, so "[::1]:8080" gives host "[::1]" and port "8080", and
        // the colons inside are not taken for the port's.
        host = authority.substr(0, close + 1);
        std::u16string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != u':') return std::nullopt;
            port = rest.substr(1);
        }
    } else if (const std::size_t portColon = authority.find(u':');
               portColon != std::u16string_view::npos) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    if (host.empty() || host == u"[]") return std::nullopt;
    origin.host = Lowered(host);

    const int given = ParsePort(port);
    if (given < 0) return std::nullopt;
    origin.port = given != 0 ? given : DefaultPort(origin.scheme);
    if (origin.port < 0) return std::nullopt;
    return origin;
}

bool IsHttpAddress(std::u16string_view address) {
    const std::optional<WebOrigin> origin = WebOrigin::Parse(address);
    return origin && (origin->scheme == u"http" || origin->scheme == u"https");
}
