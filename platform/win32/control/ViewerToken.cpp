/*
 * Makes the viewer's token from kernel random bytes and compares candidates with it.
 */
#include "win32/control/ViewerToken.h"

#include <sys/random.h>

#include <cstdio>

namespace lumeno::win32 {

std::optional<ViewerToken> ViewerToken::Random() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // One call may give fewer bytes than asked for, so the loop continues after those already
        // there; a failure yields no token rather than a partly filled one.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    std::string text;
    for (unsigned char byte : bytes) {
        // Two digits and the terminating null; the zero padding (10 becomes "0a") keeps the length
        // fixed.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return ViewerToken(std::move(text));
}

bool ViewerToken::Matches(std::string_view candidate) const {
    if (candidate.size() != text_.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // Differences are gathered instead of returning at the first, which would show in the
        // timing how much matched.
        difference |= static_cast<unsigned char>(text_[i] ^ candidate[i]);
    }
    return difference == 0;
}

}  // namespace lumeno::win32
