// What the engine learns about the process at its entry: the module instance.
#pragma once

#include "win32/WinTypes.h"

struct CefMainArgs {
    CefMainArgs() = default;
    explicit CefMainArgs(HINSTANCE instance) : instance(instance) {}

    HINSTANCE instance = nullptr;
};
