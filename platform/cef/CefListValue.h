// The argument list of a process message: strings by index. Setting an index past the
// end grows the list, the gap holding empty strings.
//
// Thread: not shared between threads; a message crossing to the other side is copied.
#pragma once

#include <cstddef>
#include <vector>

#include "cef/CefRefCounted.h"
#include "cef/CefRefPtr.h"
#include "cef/CefString.h"

class CefListValue final : public CefRefCounted {
public:
    static CefRefPtr<CefListValue> Create();

    std::size_t GetSize() const { return values_.size(); }
    bool SetString(std::size_t index, const CefString& value);
    // Empty for an index past the end.
    CefString GetString(std::size_t index) const;

    CefRefPtr<CefListValue> Copy() const;

private:
    CefListValue() = default;

    std::vector<CefString> values_;
};
