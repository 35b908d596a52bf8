// A browser's share of engine state (cookies, cache). The system passes none, so every
// browser uses the engine's global one.
#pragma once

#include "cef/CefBase.h"

class CefRequestContext : public virtual CefBase {};
