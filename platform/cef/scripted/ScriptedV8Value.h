// A script value of the scripted engine, made from a page's ScriptValue.
#pragma once

#include "cef/CefRefCounted.h"
#include "cef/CefV8Value.h"
#include "cef/scripted/ScriptedPage.h"

namespace lumeno::cef::scripted {

class ScriptedV8Value final : public CefV8Value, public CefRefCounted {
public:
    explicit ScriptedV8Value(ScriptValue value) : value_(std::move(value)) {}

    // CefV8Value methods:
    CefString GetStringValue() override;

private:
    ScriptValue value_;
};

}  // namespace lumeno::cef::scripted
