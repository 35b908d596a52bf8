// The native side of Vamoro.jsPacket: hands the page's packet text to the program as the
// process message "jsPacket", argument 0 the text and argument 1 the callback's string
// value (which nobody reads). Nothing is answered: the page's call yields undefined, and
// the callback is neither called nor kept.
//
// Thread: the page's script side, during the page's call. Holds nothing but its count.
#pragma once

#include "cef/Cef.h"

class CMyV8Handler : public CefV8Handler, public CefRefCounted {
public:
    // CefV8Handler methods:
    // False (not handled) for any function but "jsPacket"; an empty text sends nothing.
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
                 const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                 CefString& exception) override;
};
