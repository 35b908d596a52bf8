// A client's part in what a page shows around itself.
//
// Thread: UI thread, from the engine's work.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefRefPtr.h"
#include "cef/CefString.h"

class CefBrowser;

class CefDisplayHandler : public virtual CefBase {
public:
    // The page's title changed; a page without a title is titled by its address.
    virtual void OnTitleChange(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*title*/) {}
};
