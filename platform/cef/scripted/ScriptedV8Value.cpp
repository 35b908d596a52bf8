/*
 * Gives a script value's text; any other kind yields an empty string, with no conversion.
 */
#include "cef/scripted/ScriptedV8Value.h"

namespace lumeno::cef::scripted {

CefString ScriptedV8Value::GetStringValue() {
    return value_.kind == ScriptValue::Kind::String ? CefString(value_.text) : CefString();
}

}  // namespace lumeno::cef::scripted
