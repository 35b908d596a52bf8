/*
 * Makes named messages and duplicates them together with their arguments.
 */
#include "cef/CefProcessMessage.h"

CefProcessMessage::CefProcessMessage(const CefString& name)
    : name_(name), arguments_(CefListValue::Create()) {}

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
    return new CefProcessMessage(name);
}

CefRefPtr<CefProcessMessage> CefProcessMessage::Copy() const {
    CefRefPtr<CefProcessMessage> copy = new CefProcessMessage(name_);
    // Replaces the list the constructor just made; assigning the pointer alone would leave both
    // messages sharing one list.
    copy->arguments_ = arguments_->Copy();
    return copy;
}
