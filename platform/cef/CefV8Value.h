// A script value handed to a native function. Only strings carry a string value; any
// other value (undefined, a function, an object) gives the empty text.
//
// Thread: the page's script side (in this engine the UI thread), during the call.
#pragma once

#include <vector>

#include "cef/CefBase.h"
#include "cef/CefRefPtr.h"
#include "cef/CefString.h"

class CefV8Value : public virtual CefBase {
public:
    virtual CefString GetStringValue() = 0;
};

using CefV8ValueList = std::vector<CefRefPtr<CefV8Value>>;
