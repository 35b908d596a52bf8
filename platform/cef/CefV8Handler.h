// The native side of a script extension (cef_register_extension): the engine calls
// Execute when a page calls one of the extension's "native function" declarations.
//
// Thread: the page's script side, during the page's call; CefV8Context::GetCurrentContext
// names the calling page for the duration of Execute.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefRefPtr.h"
#include "cef/CefString.h"
#include "cef/CefV8Value.h"

class CefV8Handler : public virtual CefBase {
public:
    // `name` is the native function called, `object` the call's receiver. Return true when
    // handled; the call then yields `retval` (undefined when left empty) or, if
    // `exception` is set, throws it in the page.
    virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
                         const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                         CefString& exception) = 0;
};
