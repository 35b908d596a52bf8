// The secret in the viewer's address: every request must carry it (in the address, or in
// the cookie the first page sets), since other users of the machine can reach loopback
// ports too.
//
// Thread: a value; Matches may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lumeno::win32 {

class ViewerToken {
public:
    // 128 random bits from the kernel, as 32 lower-case hexadecimal digits; nullopt when
    // the kernel gives none.
    static std::optional<ViewerToken> Random();
    explicit ViewerToken(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    // Compares in time that does not depend on where the texts differ.
    bool Matches(std::string_view candidate) const;

private:
    std::string text_;
};

}  // namespace lumeno::win32
