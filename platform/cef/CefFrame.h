// One frame of a page: the main frame or an iframe.
//
// Thread: UI thread. Calls on a frame whose browser has closed, or whose document has
// gone, do nothing.
#pragma once

#include "cef/CefBase.h"
#include "cef/CefString.h"

class CefFrame : public virtual CefBase {
public:
    // Starts a navigation; the frame keeps its current address until the new document
    // arrives.
    virtual void LoadURL(const CefString& url) = 0;
    // Runs `code` in the frame's current document, later (it does not wait for the page);
    // `script_url` and `start_line` name the code in the page's error reports.
    virtual void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                   int start_line) = 0;
    // The address of the frame's current document; empty before the first one.
    virtual CefString GetURL() = 0;
};
