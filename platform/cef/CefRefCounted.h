// The counting every engine object and handler uses: derive from it next to the engine
// interfaces a class implements (class ClientApp : public CefApp, ..., public
// CefRefCounted). An object starts with no reference; the first CefRefPtr takes one, and
// the last Release deletes it through its virtual destructor. Not copyable, so a copy can
// never inherit another object's count.
#pragma once

#include <atomic>

#include "cef/CefBase.h"

class CefRefCounted : public virtual CefBase {
public:
    void AddRef() const final;
    bool Release() const final;
    bool HasOneRef() const final;

    CefRefCounted(const CefRefCounted&) = delete;
    CefRefCounted& operator=(const CefRefCounted&) = delete;

protected:
    CefRefCounted() = default;
    ~CefRefCounted() override = default;

private:
    mutable std::atomic<int> count_{0};
};
