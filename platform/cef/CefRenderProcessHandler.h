// The application's part on the pages' script side (render process).
//
// Thread: the script side's thread, which in this engine is the UI thread.
#pragma once

#include "cef/CefBase.h"

class CefRenderProcessHandler : public virtual CefBase {
public:
    // Once per render process, before any page script runs: the place to register script
    // extensions (cef_register_extension).
    virtual void OnWebKitInitialized() {}
};
