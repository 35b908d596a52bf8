// Told when an engine operation that runs on after its call has finished.
#pragma once

#include "cef/CefBase.h"

class CefCompletionCallback : public virtual CefBase {
public:
    virtual void OnComplete() = 0;
};
