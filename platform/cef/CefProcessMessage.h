// A named message from one side of a page to the other (see CefProcessId) with a list of
// string arguments. The receiver gets its own copy, as across processes: changing a
// message after sending it changes nothing on the other side.
#pragma once

#include "cef/CefListValue.h"
#include "cef/CefRefCounted.h"
#include "cef/CefRefPtr.h"
#include "cef/CefString.h"

class CefProcessMessage final : public CefRefCounted {
public:
    static CefRefPtr<CefProcessMessage> Create(const CefString& name);

    CefString GetName() const { return name_; }
    CefRefPtr<CefListValue> GetArgumentList() const { return arguments_; }

    CefRefPtr<CefProcessMessage> Copy() const;

private:
    explicit CefProcessMessage(const CefString& name);

    CefString name_;
    CefRefPtr<CefListValue> arguments_;
};
