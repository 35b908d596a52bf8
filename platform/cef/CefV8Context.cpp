/*
 * Asks the running backend for the current script context; with no backend the reference is empty.
 */
#include "cef/CefV8Context.h"

#include "cef/Engine.h"

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
    auto* backend = lumeno::cef::Engine::Backend();
    return backend ? backend->CurrentV8Context() : nullptr;
}
