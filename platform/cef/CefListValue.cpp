/*
 * A list of strings that grows on writing but not on reading; Copy fills a new list that has its
 * own count.
 */
#include "cef/CefListValue.h"

CefRefPtr<CefListValue> CefListValue::Create() { return new CefListValue; }

bool CefListValue::SetString(std::size_t index, const CefString& value) {
    // Setting index 3 in a list of one resizes it to 4, leaving 1 and 2 empty.
    if (index >= values_.size()) values_.resize(index + 1);
    values_[index] = value;
    return true;
}

CefString CefListValue::GetString(std::size_t index) const {
    return index < values_.size() ? values_[index] : CefString();
}

CefRefPtr<CefListValue> CefListValue::Copy() const {
    CefRefPtr<CefListValue> copy = Create();
    copy->values_ = values_;
    return copy;
}
