// A registered script extension: its source and the handler of its native functions.
#pragma once

#include <string>
#include <vector>

#include "cef/CefRefPtr.h"
#include "cef/CefString.h"
#include "cef/CefV8Handler.h"

namespace lumeno::cef {

struct V8Extension {
    CefString name;
    CefString code;
    CefRefPtr<CefV8Handler> handler;

    // The functions the source declares as "native function NAME(", in order.
    std::vector<std::u16string> NativeFunctions() const;
};

}  // namespace lumeno::cef
