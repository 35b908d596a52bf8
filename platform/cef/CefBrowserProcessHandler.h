// The application's part in the program's own (browser) process.
//
// Thread: UI thread.
#pragma once

#include "cef/CefBase.h"

class CefBrowserProcessHandler : public virtual CefBase {
public:
    // The engine is up (called by cef_initialize, before it returns true): browsers may be
    // created from now on.
    virtual void OnContextInitialized() {}
};
