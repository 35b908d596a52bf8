// A script value handed to a native function by a Chromium page. The page side passes
// every argument as its string value (see PageScript), so that is all a value holds.
#pragma once

#include <string>

#include "cef/CefRefCounted.h"
#include "cef/CefV8Value.h"

namespace lumeno::cef::chromium {

class ChromiumV8Value final : public CefV8Value, public CefRefCounted {
public:
    // `utf8`: the value's string value; empty for a value that is not a string.
    explicit ChromiumV8Value(std::string utf8) : utf8_(std::move(utf8)) {}

    // CefV8Value methods:
    CefString GetStringValue() override { return CefString(utf8_); }

private:
    std::string utf8_;
};

}  // namespace lumeno::cef::chromium
