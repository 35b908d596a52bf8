// Per-browser settings; empty fields keep the engine's defaults.
#pragma once

#include "cef/CefString.h"

struct CefBrowserSettings {
    // Text encoding of pages that declare none, "UTF-8" for instance.
    CefString default_encoding;
};
