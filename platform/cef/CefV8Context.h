// The script context of one frame's document: who is calling a native function.
//
// Thread: the page's script side.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefRefPtr.h"

class CefBrowser;
class CefFrame;

class CefV8Context : public virtual CefBase {
public:
    // The context whose script is running now (inside CefV8Handler::Execute); empty when
    // no page script is running.
    static CefRefPtr<CefV8Context> GetCurrentContext();

    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual CefRefPtr<CefFrame> GetFrame() = 0;
};
