// The native side of Vamoro.jsPacket: hands the page's packet text to the program as the
// process message "jsPacket": argument 0 the text, argument 1 the callback's string value
// (which nobody reads) and argument 2 the address of the frame that called, by which the
// program judges whether to obey (ClientHandler). Nothing is answered: the page's call
// yields undefined, and the callback is neither called nor kept.
//
// Thread: the page's script side, during the page's call. Holds nothing but its count.
#pragma once

#include <cstddef>

#include "cef/Cef.h"

class CMyV8Handler : public CefV8Handler, public CefRefCounted {
public:
    static constexpr std::size_t kTextArgument = 0;
    static constexpr std::size_t kCallbackArgument = 1;
    static constexpr std::size_t kFrameAddressArgument = 2;

    // CefV8Handler methods:
    // False (not handled) for any function but "jsPacket"; an empty text sends nothing.
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
                 const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                 CefString& exception) override;
};
