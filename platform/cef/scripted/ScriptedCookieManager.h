// The scripted engine's cookie store: it keeps nothing, and counts the flushes asked for.
#pragma once

#include "cef/CefCookieManager.h"
#include "cef/CefRefCounted.h"
#include "cef/scripted/ScriptedWorkQueue.h"

namespace lumeno::cef::scripted {

class ScriptedCookieManager final : public CefCookieManager, public CefRefCounted {
public:
    explicit ScriptedCookieManager(ScriptedWorkQueue& work) : work_(&work) {}

    int Flushes() const { return flushes_; }
    // Tells `callback`, if any, from the engine's next work.
    void Complete(CefRefPtr<CefCompletionCallback> callback);
    // The engine stopped: flushing fails from now on.
    void Detach() { work_ = nullptr; }

    // CefCookieManager methods:
    bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override;

private:
    ScriptedWorkQueue* work_;
    int flushes_ = 0;
};

}  // namespace lumeno::cef::scripted
